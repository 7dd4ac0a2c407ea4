# critFun against blockmodeling's critFunC(approaches = "bin"), used as a black box, on random
# networks, clusterings and block sets. The peer's row- and column-dominant errors differ from
# ours off the diagonal where a block is not square, so sets with dominant types are compared on
# clusterings of equal sizes only (every block square).
skip_if_not_installed("blockmodeling")

blockSets <- list(
  list(types = c("nul", "com"), square = FALSE),
  list(types = c("nul", "reg"), square = FALSE),
  list(types = c("nul", "com", "reg"), square = FALSE),
  list(types = c("rre", "cre"), square = FALSE),
  list(types = c("nul", "rfn", "cfn"), square = FALSE),
  list(types = c("com", "rre", "cfn", "dnc"), square = FALSE),
  list(types = c("rdo", "cdo"), square = TRUE),
  list(types = c("nul", "com", "rdo", "cdo", "reg"), square = TRUE)
)

randomCase <- function(seed, square) {
  set.seed(seed)
  k <- sample(2:4, 1)
  size <- sample(2:4, 1)
  n <- if (square) k * size else sample((k + 2):14, 1)
  M <- matrix(rbinom(n * n, 1, runif(1, 0.15, 0.75)), n, n)
  clu <- if (square) sample(rep(seq_len(k), each = size)) else sample(c(seq_len(k), sample(k, n - k, TRUE)))
  list(M = M, clu = clu, k = k)
}

test_that("critFun agrees with critFunC on every block of random networks", {
  for (s in seq_along(blockSets)) {
    set <- blockSets[[s]]
    for (seed in 1:25) {
      case <- randomCase(1000 * s + seed, set$square)
      ours <- critFun(case$M, case$clu, set$types)
      peer <- blockmodeling::critFunC(case$M, case$clu, approaches = "bin", blocks = set$types)
      label <- paste(paste(set$types, collapse = ","), "seed", seed)
      expect_equal(ours$EM, drop(peer$EM), ignore_attr = TRUE, label = label)
      expect_equal(ours$err, peer$err, label = label)
    }
  }
})

test_that("a pre-specified model agrees with the peer's array of block types", {
  for (seed in 1:20) {
    case <- randomCase(seed, FALSE)
    k <- case$k
    set.seed(seed)
    choices <- list("nul", "com", c("nul", "com"), "reg", c("nul", "reg"), "rre", "cre", "dnc")
    blocks <- matrix(sample(choices, k * k, TRUE), k, k)
    array <- array(NA_character_, c(2, k, k))
    for (r in seq_len(k)) for (c in seq_len(k)) {
      array[seq_along(blocks[[r, c]]), r, c] <- blocks[[r, c]]
    }
    ours <- critFun(case$M, case$clu, blocks)
    peer <- blockmodeling::critFunC(case$M, case$clu, approaches = "bin", blocks = array)
    expect_equal(ours$EM, drop(peer$EM), ignore_attr = TRUE, label = paste("seed", seed))
    expect_equal(ours$err, peer$err, label = paste("seed", seed))
    expect_identical(critFun(case$M, case$clu, array)$EM, ours$EM)
  }
})

test_that("critFun takes blockmodeling's clusterings and results as clu", {
  case <- randomCase(7, FALSE)
  peer <- blockmodeling::critFunC(case$M, case$clu, approaches = "bin", blocks = c("nul", "com"))
  ours <- critFun(case$M, case$clu, c("nul", "com"))
  expect_identical(critFun(case$M, peer, c("nul", "com")), ours)
  expect_identical(critFun(case$M, as.numeric(case$clu), c("nul", "com")), ours)
  expect_identical(critFun(case$M, factor(case$clu), c("nul", "com")), ours)
})
