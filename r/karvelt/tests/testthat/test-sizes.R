# A size given in R (a number of clusters, of units) is checked before anything of that size is
# made: the library's message, and no more memory than the arguments themselves.
M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)

# The error of `expr` and the most memory R held for vectors meanwhile, in MB above the start.
refusal <- function(expr) {
  start <- gc(reset = TRUE)["Vcells", "used"]
  err <- tryCatch(eval(expr, parent.frame()), error = identity)
  list(err = err, mb = (gc()["Vcells", "max used"] - start) * 8 / 2^20)
}

test_that("cluster and unit counts beyond the limits are refused before they are allocated", {
  manyK <- "k must be a number of clusters from 1 to 50, or several, each once (such as 2:4)"
  cases <- list(
    list(quote(critFun(M, c(1, 1, 2, 40000), c("nul", "com"))),
         "A clustering has from 1 to 50 clusters, not 40000."),
    list(quote(critFun(M, c(1, 1, 2, 2^40), c("nul", "com"))),
         "A clustering has from 1 to 50 clusters, not 1099511627776."),
    list(quote(critFun(M, c(1, 1, 2, 2^40), matrix(list("com", "nul", "nul", "com"), 2))),
         "A clustering has from 1 to 50 clusters, not 1099511627776."),
    list(quote(optRandom(M, blocks = c("nul", "com"), start = c(1, 40000, 1, 1))),
         "A clustering has from 1 to 50 clusters, not 40000."),
    list(quote(optRandom(M, 40000, c("nul", "com"))), paste0(manyK, ", not 40000.")),
    list(quote(optRandom(M, 2^40, c("nul", "com"))), paste0(manyK, ", not 1099511627776.")),
    list(quote(optRandom(M, c(2, 40000), c("nul", "com"))), paste0(manyK, ", not c(2, 40000).")),
    list(quote(critFun(M, c(1, 1, 2, 2), matrix(rep(list("com"), 60^2), 60))),
         "A model has from 1 to 50 clusters, not 60.")
  )
  # Sparse graphs of more units than a network may have: their adjacency matrices would be
  # 6000 x 6000.
  if (requireNamespace("igraph", quietly = TRUE)) {
    g <- igraph::make_empty_graph(6000)
    cases <- c(cases, list(list(quote(critFun(g, rep(1, 6000), "com")),
                                "The network has 6000 units; at most 5000 are possible.")))
  }
  if (requireNamespace("network", quietly = TRUE)) {
    net <- network::network.initialize(6000)
    cases <- c(cases, list(list(quote(optRandom(net, 2, "com")),
                                "The network has 6000 units; at most 5000 are possible.")))
  }
  for (case in cases) {
    label <- deparse(case[[1]])[1]
    got <- refusal(case[[1]])
    expect_s3_class(got$err, "error")
    expect_identical(conditionMessage(got$err), case[[2]], label = label)
    expect_identical(conditionCall(got$err)[[1]], case[[1]][[1]], label = label)
    expect_lt(got$mb, 50, label = label)
  }
})
