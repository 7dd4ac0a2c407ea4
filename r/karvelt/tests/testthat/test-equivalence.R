# sedist and REGE against blockmodeling's, used as a black box, and the Ward cut the library
# starts from against R's own hclust and cutree, on random binary and valued networks.
random_network <- function(valued) {
  n <- sample(3:30, 1)
  M <- matrix(rbinom(n * n, 1, runif(1, 0.05, 0.7)), n)
  if (valued) M <- M * sample(1:9, n * n, TRUE) * if (runif(1) < 0.5) 1 else 0.37
  # Networks with isolates and loops, and with rows equal, where ties matter most.
  if (runif(1) < 0.3) M[sample(n, 1), ] <- 0
  if (runif(1) < 0.3) M[2, ] <- M[1, ]
  M
}

# Equal up to relabelling: each label of one meets exactly one label of the other.
same_partition <- function(a, b) {
  pairs <- nrow(unique(cbind(a, b)))
  length(a) == length(b) && pairs == length(unique(a)) && pairs == length(unique(b))
}

test_that("sedist equals blockmodeling's sedist to 1e-9 under every handling of interaction", {
  set.seed(38)
  for (i in 1:60) {
    M <- random_network(valued = i %% 2 == 0)
    for (h in c("switch", "switch1", "switch2", "ignore", "none")) {
      peer <- blockmodeling::sedist(M, handle.interaction = h)
      ours <- sedist(M, handle.interaction = h)
      expect_s3_class(ours, "dist")
      expect_lt(max(abs(as.matrix(ours) - as.matrix(peer))), 1e-9)
    }
  }
  M <- random_network(FALSE)
  rownames(M) <- colnames(M) <- paste0("u", seq_len(nrow(M)))
  expect_identical(labels(sedist(M)), rownames(M))
})

test_that("REGE equals blockmodeling's REGE to 1e-9 for its iterations and options", {
  set.seed(380)
  for (i in 1:40) {
    M <- random_network(valued = i %% 2 == 0)
    n <- nrow(M)
    iter <- sample(1:6, 1)
    until <- runif(1) < 0.7
    diag <- runif(1) < 0.7
    E <- if (runif(1) < 0.3) matrix(runif(n * n), n) else 1
    # Signed values take the full sums, the others only the pairs' neighbours.
    if (i %% 5 == 0) M <- M * sample(c(-1, 1), n * n, TRUE)
    peer <- blockmodeling::REGE(M, E = E, iter = iter, until.change = until, use.diag = diag)
    ours <- REGE(M, E = E, iter = iter, until.change = until, use.diag = diag)
    expect_lt(max(abs(ours$E - peer$E)), 1e-9)
    # The peer keeps the start and every round.
    expect_identical(ours$rounds, dim(peer$Eall)[3] - 1L)
  }
})

test_that("the Ward cut equals cutree(hclust(d, ward.D / ward.D2), k), ties included", {
  set.seed(3800)
  for (i in 1:80) {
    M <- random_network(valued = i %% 3 == 0)
    n <- nrow(M)
    # Binary networks give many equal distances, where the order of merging decides.
    d <- if (i %% 2 == 0) as.matrix(sedist(M)) else 1 - REGE(M)$E
    for (method in c("ward.D", "ward.D2")) {
      k <- sample(1:n, 1)
      peer <- cutree(hclust(as.dist(d), method = method), k = k)
      ours <- karvelt:::kv_ward(d, k, method)
      expect_true(same_partition(ours, unname(peer)), info = paste(method, "n", n, "k", k))
      expect_identical(length(unique(ours)), as.integer(k))
    }
  }
})

test_that("sedist, REGE and the Ward cut refuse what they cannot compute", {
  expect_error(sedist(matrix(1:6, 2)), "square numeric matrix")
  expect_error(sedist(matrix(c(0, NA, 1, 0), 2)), "not finite")
  expect_error(sedist(diag(3), method = "manhattan"), "euclidean")
  expect_error(sedist(diag(3), handle.interaction = "swap"), "switch1")
  expect_error(REGE(diag(3), iter = 0), "at least 1")
  expect_error(REGE(diag(3), E = matrix(1, 2, 2)), "n x n")
  expect_error(karvelt:::kv_ward(diag(3), 4, "ward.D"), "k must lie")
  expect_error(karvelt:::kv_ward(diag(3), 2, "single"), "ward.D2")
})

test_that("console equivalence prints the same matrices as JSON", {
  console <- Sys.getenv("KARVELT_CONSOLE")
  skip_if(console == "", "KARVELT_CONSOLE names no console program")
  set.seed(3)
  M <- random_network(TRUE)
  f <- withr::local_tempfile(fileext = ".dl")
  writeLines(c(paste0("DL n=", nrow(M)), "format = fullmatrix", "data:",
               apply(M, 1, paste, collapse = " ")), f)
  run <- function(...) jsonlite::fromJSON(paste(system2(console, c("equivalence", f, "--json", ...),
                                                        stdout = TRUE), collapse = "\n"))
  se <- run("--interaction", "switch1")
  expect_lt(max(abs(se$matrix - as.matrix(blockmodeling::sedist(M, handle.interaction = "switch1")))),
            1e-9)
  rege <- run("--method", "rege", "--iterations", "5")
  expect_lt(max(abs(rege$matrix - blockmodeling::REGE(M, iter = 5)$E)), 1e-9)
  expect_identical(rege$rounds, dim(blockmodeling::REGE(M, iter = 5)$Eall)[3] - 1L)
  expect_identical(system2(console, c("equivalence", f, "--method", "sim"), stdout = FALSE,
                           stderr = FALSE), 2L)
})
