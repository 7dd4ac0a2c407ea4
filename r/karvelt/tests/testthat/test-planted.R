# On planted networks optRandom is never worse than blockmodeling's optRandomParC at the same
# number of repetitions (few, so that the search has to find the planted blocks).
skip_if_not_installed("blockmodeling")

planting <- list(
  list(sizes = c(10, 12, 9), image = matrix(c(1, 0, 1, 1, 0, 0, 0, 1, 1), 3), noise = 0.15,
       blocks = c("nul", "com")),
  list(sizes = c(9, 8, 10, 8), image = matrix(c(0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0), 4),
       noise = 0.12, blocks = c("nul", "com")),
  list(sizes = c(10, 12, 9), image = matrix(c(0, 1, 0, 0, 0, 1, 1, 0, 0), 3), noise = 0.12,
       blocks = c("nul", "reg")),
  list(sizes = c(5, 7, 6), image = matrix(c(1, 0, 0, 1, 1, 0, 0, 1, 1), 3), noise = 0.1,
       blocks = c("nul", "com"))
)

test_that("optRandom reaches at least the error of optRandomParC", {
  for (i in seq_along(planting)) {
    p <- planting[[i]]
    k <- length(p$sizes)
    for (seed in 1:5) {
      net <- planted(100 * i + seed, p$sizes, p$image, p$noise)
      ours <- optRandom(net$M, k, p$blocks, rep = 5, seed = seed)
      set.seed(seed)
      invisible(utils::capture.output(peer <- blockmodeling::optRandomParC(
        net$M, k = k, rep = 5, approaches = "bin", blocks = p$blocks, printRep = FALSE)))
      label <- paste("planting", i, "seed", seed)
      expect_lte(ours$err, blockmodeling::err(peer), label = label)
      # The peer's criterion of our best clustering is our error.
      expect_equal(blockmodeling::critFunC(net$M, karveltClu(ours), approaches = "bin",
                                           blocks = p$blocks)$err, ours$err, label = label)
    }
  }
})
