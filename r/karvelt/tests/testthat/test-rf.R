# RF against blockmodeling's RF, used as a black box: the same expectation of the random errors;
# and a seed that repeats it on any number of cores.

test_that("RF's random errors have the mean of blockmodeling's RF", {
  skip_if_not_installed("blockmodeling")
  set.seed(3)
  n <- 10
  M <- matrix(rbinom(n * n, 1, 0.35), n)
  diag(M) <- 0
  blocks <- c("nul", "com")
  # Ten units in two clusters: both searches find each randomised network's optimum, so both
  # means estimate one expectation.
  ours <- optRandom(M, 2, blocks, rep = 30, seed = 5)
  fit <- RF(ours, m = 2000, loops = NULL)
  invisible(utils::capture.output(peer <- blockmodeling::optRandomParC(
    M, k = 2, rep = 30, approaches = "bin", blocks = blocks, printRep = FALSE)))
  expect_equal(blockmodeling::err(peer), ours$err)
  peerFit <- suppressWarnings(blockmodeling::RF(peer, m = 60))
  # Four standard errors of the difference of the two means, from the spreads seen.
  tolerance <- 4 * sqrt(var(fit$rand.err) / 2000 + var(peerFit$rand.err) / 60)
  expect_lt(abs(mean(fit$rand.err) - mean(peerFit$rand.err)), tolerance)
  expect_lt(tolerance, 1)
  expect_equal(fit$RF, 1 - ours$err / mean(fit$rand.err))
  expect_identical(names(fit), names(peerFit))
})

test_that("RF repeats for a seed on any number of cores and refuses what it cannot repeat", {
  p <- planted(21, c(6, 7, 5), diag(3), 0.1)
  r1 <- optRandom(p$M, 3, c("nul", "com"), rep = 10, seed = 8, nCores = 1)
  r4 <- optRandom(p$M, 3, c("nul", "com"), rep = 10, seed = 8, nCores = 4)
  a <- RF(r1, m = 15)
  expect_identical(RF(r4, m = 15), a)
  expect_length(a$rand.err, 15)
  expect_gt(min(a$rand.err), a$err)
  # Each of several numbers of clusters is its own search.
  several <- optRandom(p$M, 2:3, c("nul", "com"), rep = 10, seed = 8)
  expect_identical(RF(several[["3"]], m = 15), a)
  expect_error(RF(p$M), "res must be a result of optRandom")
  expect_error(RF(r1, loops = TRUE), "keeps the diagonal apart")
  expect_error(RF(optRandom(p$M, start = p$clu, blocks = c("nul", "com")), m = 2),
               "from starting clusterings")
})
