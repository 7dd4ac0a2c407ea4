# Networks beyond 250 units go to the library's large engine, through the same functions.
big <- planted(28, c(150, 130, 120), matrix(c(1, 0, 1, 0, 1, 0, 0, 1, 0), 3), 0.03)
same <- function(a, b) identical(match(a, unique(a)), match(b, unique(b)))

test_that("critFun of a 400-unit network equals blockmodeling's critFunC", {
  skip_if_not_installed("blockmodeling")
  set.seed(2)
  clusterings <- list(planted = big$clu, random = sample(1:4, 400, TRUE),
                      one = c(1L, rep(2L, 399)))
  sets <- list(c("nul", "com"), c("nul", "reg"), c("nul", "com", "rfn", "cfn"))
  for (name in names(clusterings)) {
    for (blocks in sets) {
      label <- paste(name, paste(blocks, collapse = ","))
      ours <- critFun(big$M, clusterings[[name]], blocks)
      peer <- blockmodeling::critFunC(big$M, clusterings[[name]], approaches = "bin",
                                      blocks = blocks)
      expect_equal(ours$err, peer$err, label = label)
      expect_equal(ours$EM, drop(peer$EM), ignore_attr = TRUE, label = label)
    }
  }
})

test_that("optRandom recovers the planted clustering of a 400-unit network", {
  r <- optRandom(big$M, 3, c("nul", "com"), rep = 4, seed = 5, nCores = 2)
  expect_true(same(karveltClu(r), big$clu))
  expect_equal(r$err, critFun(big$M, big$clu, c("nul", "com"))$err)
  expect_identical(r$endedBy, "repetitions")
  expect_identical(length(karveltClu(r)), 400L)
  # The threads change nothing here either, and the result still prints and plots.
  expect_identical(optRandom(big$M, 3, c("nul", "com"), rep = 4, seed = 5, nCores = 1)$bestTen,
                   r$bestTen)
  expect_output(print(r), "4 of 4 repetitions")
  png(file.path(tempdir(), "big.png"))
  expect_silent(plot(r))
  dev.off()
})

test_that("beyond 250 units the stopping and start rules run, the exact search is bounded by its count", {
  found <- suppressWarnings(optRandom(big$M, 3, c("nul", "com"), rep = 50, seed = 2, untilFound = 2))
  expect_identical(found$endedBy, "until-found")
  expect_lt(found$repetitions, 50)
  uniform <- suppressWarnings(optRandom(big$M, 3, c("nul", "com"), rep = 2, seed = 2,
                                        starts = "uniform"))
  expect_s3_class(uniform, "karvelt")
})

test_that("beyond 250 units the exact search is refused by its count, and the unit limit is named", {
  cases <- list(
    list(quote(optRandom(big$M, 3, c("nul", "com"), exact = TRUE)),
         "The exact search of 400 units in 3 clusters covers 1.18e+190 clusterings"),
    list(quote(critFun(matrix(0, 5001, 5001), rep(1:2, length.out = 5001), c("nul", "com"))),
         "The network has 5001 units; at most 5000 are possible.")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    label <- deparse(case[[1]])[1]
    expect_s3_class(err, "error")
    expect_match(conditionMessage(err), case[[2]], fixed = TRUE, label = label)
    expect_identical(conditionCall(err)[[1]], case[[1]][[1]], label = label)
  }
})

test_that("beyond 250 units errors are whole, and a block without a type makes them Inf", {
  # Each series may find its best once; the warning that says so is not what is tested here.
  plain <- suppressWarnings(optRandom(big$M, 3, c("nul", "com"), rep = 3, seed = 2))
  weighted <- suppressWarnings(optRandom(big$M, 3, c("nul", "com"), rep = 3, seed = 2,
                                         weights = c(nul = 1000, com = 1000)))
  expect_true(same(karveltClu(weighted), karveltClu(plain)))
  expect_identical(weighted$err, 1000 * plain$err)
  # Two clusters of 400 units: one is smaller than 201, and its rows take no type.
  r <- optRandom(big$M, 2, "rre", rep = 2, seed = 2, minimalSize = 201)
  expect_identical(r$err, Inf)
  expect_identical(critFun(big$M, karveltClu(r), "rre", minimalSize = 201)$err, Inf)
})
