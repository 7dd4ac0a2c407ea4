# Bad arguments are R errors of the user's call that carry the program's message.
M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)

test_that("wrong dimensions, codes, clusterings and settings are refused with the message", {
  cases <- list(
    list(quote(critFun(M[, 1:3], c(1, 1, 2), c("nul", "com"))), "must be n x n, not 4 x 3"),
    list(quote(critFun(M, c(1, 2, 1), c("nul", "com"))), "gives 3 units, the network has 4"),
    list(quote(critFun(M, c(1, 2, 0, 1), c("nul", "com"))), "Unit 3 has cluster 0"),
    list(quote(critFun(M, c(1, 2, 1, 2), c("nul", "xyz"))), "\"xyz\" is no block type"),
    list(quote(critFun(M, c(1, 2, 1, 2), matrix(list("nul", "com", "reg", "nul"), 2)[, 1, drop = FALSE])),
         "k x k list, not 2 x 1"),
    list(quote(critFun(M, c(1, 2, 3, 2), matrix(list("nul", "com", "reg", "nul"), 2))),
         "Unit 3 has cluster 3; the clusters are 1 to 2"),
    list(quote(critFun(M, c(1, 2, 1, 2), c("nul", "com"), errorType = "sum")),
         "errorType is \"constant\" or \"size\""),
    list(quote(critFun(M, c(1, 2, 1, 2), c("nul", "com"), minimalSize = 9)),
         "The minimal size is from 1 to 4, not 9"),
    list(quote(critFun(M, c(1, 2, 1, 2), c("nul", "com"), diaDensity = 2)),
         "The diagonal density is from 0.00001 to 1"),
    list(quote(critFun(M, c(1, 2, 1, 2), c("nul", "com"), weights = c(abc = 1))),
         "\"abc\" is no block type"),
    list(quote(critFun(M * 3e9, c(1, 2, 1, 2), c("nul", "com"))), "in the 32-bit range"),
    list(quote(critFun(M, c(1, 2, 1, 2))), "Give the allowed block types"),
    list(quote(critFun(M, c(1, 2, 1, 2), "com", model = "x.mdl")), "Give blocks or model"),
    list(quote(critFun("M", c(1, 2, 1, 2), "com")), "M is a numeric n x n matrix"),
    list(quote(optRandom(M, 5, c("nul", "com"))), "A random start needs from 1 to 4 clusters"),
    list(quote(optRandom(M, 2.5, c("nul", "com"))),
         "k must be a number of clusters from 1 to 50, or several, each once (such as 2:4), not 2.5."),
    list(quote(optRandom(M, c(2, 3, 2), c("nul", "com"))), "each once (such as 2:4), not c(2, 3, 2)."),
    list(quote(optRandom(M, c(2, 5), c("nul", "com"))), "k = 5: the network has 4 units."),
    list(quote(optRandom(M, 2:3, matrix(list("com", "nul", "nul", "com"), 2))),
         "k = 3: the model has 2 clusters."),
    list(quote(optRandom(M, 2:3, c("nul", "com"), start = c(1, 2, 1, 2))),
         "give one k with start, or none"),
    list(quote(optRandom(M, 2, c("nul", "com"), rep = 1.5)), "rep must be a whole number, not 1.5."),
    list(quote(optRandom(M, 2, c("nul", "com"), rep = 0)), "The number of repetitions is from 1"),
    list(quote(optRandom(M, 2, c("nul", "com"), seed = -1)), "seed is a whole number"),
    list(quote(optRandom(M, 2, c("nul", "com"), nCores = -2)), "The number of threads is 0"),
    list(quote(optRandom(M, 2, c("nul", "com"), regFun = "max")),
         "optRandom has no setting \"regFun\""),
    list(quote(optRandom(M, 2, model = file.path(tempdir(), "none.mdl"))), "cannot be opened"),
    list(quote(optRandom(M, 2, c("nul", "com"), start = list(c(1, 2, 1), c(1, 2, 1, 2)))),
         "differ in length"),
    list(quote(readNetwork(file.path(tempdir(), "none.net"))), "cannot be opened")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    label <- deparse(case[[1]])[1]
    expect_s3_class(err, "error")
    expect_match(conditionMessage(err), case[[2]], fixed = TRUE, label = label)
    # The error is of the user's call, not of the glue's.
    expect_identical(conditionCall(err)[[1]], case[[1]][[1]], label = label)
  }
})
