# crand against blockmodeling's crand, used as a black box, on random partitions of random sizes
# and numbers of clusters, labels of any kind.
test_that("crand equals blockmodeling's crand to 1e-12 on random partitions", {
  set.seed(39)
  for (i in 1:300) {
    n <- sample(2:200, 1)
    k1 <- sample(1:min(n, 12), 1)
    k2 <- sample(1:min(n, 12), 1)
    a <- sample(k1, n, TRUE)
    # Some pairs agree more than by chance: b follows a for part of the units.
    b <- ifelse(runif(n) < runif(1), (a %% k2) + 1, sample(k2, n, TRUE))
    peer <- blockmodeling::crand(a, b)
    if (is.nan(peer)) next  # identical trivial partitions: tested below
    expect_lt(abs(crand(a, b) - peer), 1e-12)
    expect_lt(abs(crand(letters[a], factor(b + 10)) - peer), 1e-12)
  }
})

test_that("crand is 1 for identical partitions where the peer's is 0/0", {
  # Both one cluster, both singletons: the peer gives NaN.
  expect_true(is.nan(blockmodeling::crand(c(1, 1, 1), c(2, 2, 2))))
  expect_identical(crand(c(1, 1, 1), c(2, 2, 2)), 1)
  expect_true(is.nan(blockmodeling::crand(1:4, 4:1)))
  expect_identical(crand(1:4, 4:1), 1)
  expect_identical(crand(c(1, 1, 1, 1), 1:4), 0)
})

test_that("crand refuses partitions of other lengths and missing clusters", {
  expect_error(crand(1:3, 1:4), "clu1 gives 3 units, clu2 4")
  expect_error(crand(c(1, NA, 2), 1:3), "NA")
  expect_error(crand(matrix(1:4, 2), 1:4), "vector")
})
