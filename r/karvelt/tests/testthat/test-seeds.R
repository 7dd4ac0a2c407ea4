# A drawn seed is drawn by the library's rule, as the console draws it: below 2^53, so that it is
# returned as a number that R holds exactly; a larger given seed is returned as its digits.
test_that("drawn seeds are numbers below 2^53 and a large given one stays text", {
  M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)
  seeds <- vapply(1:12, function(i) {
    suppressWarnings(optRandom(M, 2, c("nul", "com"), rep = 1))$seed
  }, numeric(1))
  expect_true(all(seeds >= 0 & seeds < 2^53 & seeds == round(seeds)))
  expect_gt(length(unique(seeds)), 1)
  given <- suppressWarnings(optRandom(M, 2, c("nul", "com"), rep = 1,
                                      seed = "18446744073709551615"))
  expect_identical(given$seed, "18446744073709551615")
  expect_identical(suppressWarnings(optRandom(M, 2, c("nul", "com"), rep = 1, seed = 7))$seed, 7)
})
