# The stopping rules, the start rules, the found-once warning and the exact search.
p <- planted(5, c(4, 5, 3), matrix(c(1, 0, 0, 1, 1, 0, 0, 1, 1), 3), 0.1)

# Every clustering of n units into exactly k non-empty clusters, one a row, each once (clusters
# numbered in the order of their first units, unless `labelled`: a pre-specified model tells
# its clusters apart).
partitions <- function(n, k, labelled) {
  grid <- as.matrix(expand.grid(rep(list(seq_len(k)), n)))
  keep <- apply(grid, 1, function(r) {
    length(unique(r)) == k && (labelled || all(match(r, unique(r)) == r))
  })
  grid[keep, , drop = FALSE]
}
text <- function(p, labelled) paste(if (labelled) p else match(p, unique(p)), collapse = " ")

test_that("a series ends by the rule given, and its first repetitions are the same series", {
  cases <- list(
    list(args = list(), endedBy = "repetitions", rep = 40),
    list(args = list(untilFound = 3), endedBy = "until-found", rep = 5000),
    list(args = list(timeLimit = 0.01), endedBy = "time-limit", rep = 2e6),
    list(args = list(untilFound = 3, starts = "uniform"), endedBy = "until-found", rep = 5000),
    list(args = list(untilFound = 3, starts = "profiles"), endedBy = "until-found", rep = 5000)
  )
  for (case in cases) {
    label <- paste(names(case$args), case$args, collapse = " ")
    r <- do.call(optRandom, c(list(p$M, 3, c("nul", "com"), rep = case$rep, seed = 7), case$args))
    expect_identical(r$endedBy, case$endedBy, label = label)
    expect_false(r$stopped, label = label)
    expect_identical(r$planned, as.integer(case$rep), label = label)
    if (case$endedBy == "repetitions") expect_identical(r$repetitions, 40L, label = label)
    else expect_lt(r$repetitions, case$rep, label = label)
    if (case$endedBy == "until-found") expect_gte(r$equivalentOptima, 3, label = label)
    doc <- jsonlite::fromJSON(r$json, simplifyVector = FALSE)
    expect_identical(doc$series[[1]]$ended_by, case$endedBy, label = label)
    expect_identical(doc$settings$starts, if (is.null(case$args$starts)) "mix" else case$args$starts,
                     label = label)
    # As many repetitions without the rule, from the same seed and start rule: the same series.
    plain <- optRandom(p$M, 3, c("nul", "com"), rep = r$repetitions, seed = 7,
                       starts = doc$settings$starts, nCores = 3)
    expect_identical(plain$bestTen, r$bestTen, label = label)
  }
})

test_that("the start rules draw other starts, the same for every number of threads", {
  tens <- lapply(c("mix", "profiles", "uniform"), function(rule) {
    one <- optRandom(p$M, 3, c("nul", "reg"), rep = 30, seed = 3, starts = rule, nCores = 1)
    four <- optRandom(p$M, 3, c("nul", "reg"), rep = 30, seed = 3, starts = rule, nCores = 4)
    expect_identical(four$bestTen, one$bestTen, label = rule)
    one$bestTen
  })
  expect_false(identical(tens[[1]], tens[[2]]))
  expect_false(identical(tens[[1]], tens[[3]]))
  expect_false(identical(tens[[2]], tens[[3]]))
})

test_that("a best found once is an R warning of the call, kept in the result and printed", {
  set.seed(4)
  hard <- matrix(rbinom(40 * 40, 1, 0.4), 40)
  expect_warning(r <- optRandom(hard, 4, c("nul", "com"), rep = 3, seed = 1),
                 "found only once: it may not be the optimum")
  w <- tryCatch(optRandom(hard, 4, c("nul", "com"), rep = 3, seed = 1), warning = identity)
  expect_identical(conditionCall(w)[[1]], quote(optRandom))
  expect_length(r$warnings, 1)
  expect_output(print(r), "Warning: the best clustering was found only once")
  expect_output(print(summary(r)), "Warning: the best clustering was found only once")
  # Found often, no warning.
  expect_no_warning(easy <- optRandom(p$M, 3, c("nul", "com"), rep = 200, seed = 1))
  expect_length(easy$warnings, 0)
  expect_output(print(easy), "200 of 200 repetitions \\(ended by repetitions\\)")
})

test_that("the exact search gives every optimum of a brute force over all clusterings", {
  q <- planted(8, c(3, 3, 2), matrix(c(0, 1, 0, 1, 0, 1, 1, 0, 1), 3), 0.2)
  cases <- list(
    list(k = 3, blocks = c("nul", "com"), settings = list()),
    list(k = 3, blocks = c("nul", "reg"), settings = list(errorType = "size")),
    list(k = 2, blocks = c("nul", "com", "rfn", "cfn"), settings = list(minimalSize = 3)),
    list(k = 3, blocks = matrix(list("com", "nul", "nul", "nul", "com", "reg", c("nul", "com"),
                                     "reg", "dnc"), 3), settings = list())
  )
  for (case in cases) {
    label <- paste(unlist(case$blocks), collapse = ",")
    labelled <- is.list(case$blocks)
    all <- partitions(nrow(q$M), case$k, labelled)
    errors <- apply(all, 1, function(clu) {
      do.call(critFun, c(list(q$M, clu, case$blocks), case$settings))$err
    })
    best <- min(errors)
    optima <- sort(apply(all[errors == best, , drop = FALSE], 1, text, labelled))
    r <- do.call(optRandom, c(list(q$M, case$k, case$blocks, exact = TRUE), case$settings))
    expect_true(r$certified, label = label)
    expect_identical(r$endedBy, "exact", label = label)
    expect_equal(r$err, best, label = label)
    expect_equal(r$optimaCount, length(optima), label = label)
    expect_identical(sort(vapply(r$best, function(b) text(b$clu, labelled), "")), optima,
                     label = label)
    expect_true(all(vapply(r$best, function(b) b$err == best, NA)), label = label)
    expect_true(jsonlite::fromJSON(r$json)$series$certified, label = label)
    expect_output(print(r), "The best is the optimum \\(certified\\)", label = label)
  }
})

test_that("the rules' arguments are refused with the program's message", {
  cases <- list(
    list(quote(optRandom(p$M, 3, c("nul", "com"), starts = "even")),
         "The start rule is mix, profiles or uniform, each also with +indirect, or indirect, not \"even\""),
    list(quote(optRandom(p$M, 3, c("nul", "com"), starts = list(p$clu))),
         "starting clusterings go in start"),
    list(quote(optRandom(p$M, 3, c("nul", "com"), untilFound = -1)),
         "untilFound, timeLimit and exactLimit are 0 or more"),
    list(quote(optRandom(p$M, 3, c("nul", "com"), timeLimit = -2)),
         "untilFound, timeLimit and exactLimit are 0 or more"),
    list(quote(optRandom(p$M, 3, c("nul", "com"), untilFound = 2.5)),
         "untilFound must be a whole number, not 2.5."),
    list(quote(optRandom(p$M, 3, c("nul", "com"), timeLimit = "1s")),
         "timeLimit must be a number, not \"1s\"."),
    list(quote(optRandom(p$M, 3, c("nul", "com"), exact = NA)), "exact must be TRUE or FALSE, not NA."),
    list(quote(optRandom(p$M, 3, c("nul", "com"), exact = TRUE, exactLimit = 1000)),
         "The exact search of 12 units in 3 clusters covers 86526 clusterings, more than its limit"),
    list(quote(optRandom(p$M, blocks = c("nul", "com"), start = p$clu, exact = TRUE)),
         "The exact search takes no starting clusterings")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    label <- deparse(case[[1]])[1]
    expect_s3_class(err, "error")
    expect_match(conditionMessage(err), case[[2]], fixed = TRUE, label = label)
    expect_identical(conditionCall(err)[[1]], quote(optRandom), label = label)
  }
})

test_that("the rules give what the console's run gives with them", {
  skip_if_not_installed("jsonlite")
  folder <- withr::local_tempdir()
  writeNetworkFile(file.path(folder, "p.net"), p$M)
  writeText(file.path(folder, "p.mdl"), "s\r\n3\r\n 0 3 1 0 1\r\n")
  net <- readNetwork(file.path(folder, "p.net"))
  cases <- list(
    list(options = c("--starts", "profiles", "--until-found", "4", "--repetitions", "900"),
         args = list(starts = "profiles", untilFound = 4, rep = 900)),
    list(options = c("--starts", "uniform", "--repetitions", "25"),
         args = list(starts = "uniform", rep = 25)),
    list(options = c("--exact"), args = list(exact = TRUE))
  )
  for (case in cases) {
    label <- paste(case$options, collapse = " ")
    series <- consoleSeries(folder, c(case$options, "--seed", "99", "--clusters", "3"))
    r <- do.call(optRandom, c(list(net, 3, model = file.path(folder, "p.mdl"), seed = 99),
                              case$args))
    mine <- jsonlite::fromJSON(r$json, simplifyVector = FALSE)$series[[1]]
    for (field in c("best_ten", "ended_by", "certified", "warnings", "repetitions")) {
      expect_identical(mine[[field]], series[[field]], label = paste(label, field))
    }
    expect_identical(r$repetitions, as.integer(series$repetitions), label = label)
  }
})
