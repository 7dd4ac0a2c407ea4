# optRandom with a seed finds what the console's run finds with that seed.
skip_if_not_installed("jsonlite")

# Every series of the run, one for each number of --clusters.
consoleRun <- function(folder, options) {
  old <- setwd(folder)
  on.exit(setwd(old))
  status <- system2(console(), c("run", "p.net", "p.mdl", "--json", "r.json", options),
                    stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0)
  jsonlite::fromJSON("r.json", simplifyVector = FALSE)$series
}

sameBestTen <- function(r, series, label) {
  expect_equal(r$bestTen$error, vapply(series$best_ten, `[[`, 0, "error"), label = label)
  expect_equal(r$bestTen$repetition, vapply(series$best_ten, `[[`, 0L, "repetition"),
               label = label)
  expect_equal(unclass(r$bestTen$clustering),
               lapply(series$best_ten, function(e) unlist(e$clustering)), label = label)
}

cases <- list(
  list(name = "structural", model = "s\r\n3\r\n 0 3 1 0 1\r\n", blocks = c("nul", "com"),
       options = character(), settings = list(), k = 3),
  list(name = "regular, size", model = "r\r\n3\r\n 0 3 1 0 4\r\n", blocks = c("nul", "reg"),
       options = c("--error-type", "size"), settings = list(errorType = "size"), k = 2),
  list(name = "settings", model = "m\r\n3\r\n 0 3 1 0 1 9\r\n 1 2 3 1 4\r\n",
       blocks = NULL,
       options = c("--weight", "com=2.5", "--weight", "9=0.5", "--priority", "reg=1",
                   "--dia-density", "0.5", "--out-density", "0.25", "--minimal-size", "2"),
       settings = list(weights = c(com = 2.5, den = 0.5), priorities = c(regular = 1),
                       diaDensity = 0.5, outDensity = 0.25, minimalSize = 2), k = 3),
  list(name = "ties", model = "s\r\n2\r\n 0 3 1 0 1\r\n", blocks = c("nul", "com"),
       options = c("--tie-threshold", "2"), settings = list(tieThreshold = 2), k = 2)
)

test_that("optRandom with a seed gives the best ten of the console's run --seed", {
  for (case in cases) {
    folder <- withr::local_tempdir()
    p <- planted(11, c(5, 6, 4), matrix(c(1, 0, 1, 0, 1, 0, 1, 1, 0), 3), 0.1)
    M <- p$M * sample(1:3, length(p$M), TRUE)
    writeNetworkFile(file.path(folder, "p.net"), M)
    writeText(file.path(folder, "p.mdl"), case$model)
    series <- consoleRun(folder, c(case$options, "--seed", "2024", "--clusters", case$k,
                                   "--repetitions", "30"))[[1]]
    net <- readNetwork(file.path(folder, "p.net"))
    r <- do.call(optRandom, c(list(net, case$k, model = file.path(folder, "p.mdl"), rep = 30,
                                   seed = 2024, nCores = 2), case$settings))
    label <- case$name
    sameBestTen(r, series, label)
    expect_equal(r$err, series$best$error, label = label)
    expect_equal(karveltClu(r), unlist(series$best$clustering), label = label)
    expect_equal(r$equivalentOptima, series$equivalent_optima, label = label)
    expect_equal(r$seed, 2024)
    expect_equal(jsonlite::fromJSON(r$json, simplifyVector = FALSE)$series[[1]]$best_ten,
                 series$best_ten, label = label)
    # The same problem from memory: the matrix and the blocks in place of the files.
    if (!is.null(case$blocks)) {
      mem <- do.call(optRandom, c(list(unname(M), case$k, case$blocks, rep = 30, seed = 2024),
                                  case$settings))
      expect_identical(mem$bestTen, r$bestTen, label = label)
    }
  }
})

test_that("a result's evaluation is critFun's of its best clustering", {
  p <- planted(3, c(4, 5, 6), diag(3), 0.15)
  r <- optRandom(p$M, 3, c("nul", "com", "reg"), rep = 20, seed = 9)
  e <- critFun(p$M, karveltClu(r), c("nul", "com", "reg"))
  expect_equal(e$err, r$err)
  expect_identical(e$EM, r$EM)
  expect_identical(e$IM, r$IM)
})

test_that("several numbers of clusters are the series of run --clusters, one seed for all", {
  folder <- withr::local_tempdir()
  p <- planted(12, c(5, 6, 4, 3), diag(4), 0.1)
  writeNetworkFile(file.path(folder, "p.net"), p$M)
  writeText(file.path(folder, "p.mdl"), "s\r\n4\r\n 0 3 1 0 1\r\n")
  series <- consoleRun(folder, c("--seed", "77", "--clusters", "4,2-3", "--repetitions", "20"))
  net <- readNetwork(file.path(folder, "p.net"))
  r <- optRandom(net, c(4, 2, 3), model = file.path(folder, "p.mdl"), rep = 20, seed = 77)
  expect_identical(names(r), c("4", "2", "3"))
  expect_error(optRandom(net, c(2, 5), model = file.path(folder, "p.mdl")),
               "k = 5: the model has 4 clusters.", fixed = TRUE)
  for (i in seq_along(r)) {
    expect_s3_class(r[[i]], "karvelt")
    expect_identical(r[[i]]$k, c(4L, 2L, 3L)[i])
    sameBestTen(r[[i]], series[[i]], label = names(r)[i])
  }
  # The error against k is run's k_summary, in the order of k.
  old <- setwd(folder)
  summary <- jsonlite::fromJSON("r.json", simplifyVector = FALSE)$k_summary
  setwd(old)
  ks <- attr(r, "kSummary")
  expect_identical(ks$k, 2:4)
  expect_equal(ks$err, vapply(summary, `[[`, 0, "best_error"))
  expect_equal(ks$found, vapply(summary, function(row) as.numeric(row$found), 0))
  expect_equal(ks$ariToNext, vapply(summary, function(row) {
    if (is.null(row$ari_to_next)) NA_real_ else row$ari_to_next
  }, 0), tolerance = 1e-12)
  # plotK's file is run's --k-plot, byte for byte; one k or a wrong rf is refused.
  if (kv_can_draw_pictures()) {
    # The console's Qt makes its runtime folder here, not in the check's temporary folder.
    runtime <- file.path(folder, "runtime")
    dir.create(runtime, mode = "0700")
    withr::local_envvar(XDG_RUNTIME_DIR = runtime)
    consoleRun(folder, c("--seed", "77", "--clusters", "4,2-3", "--repetitions", "20",
                         "--k-plot", "console.svg"))
    plotK(r, file = file.path(folder, "library.svg"))
    expect_identical(readBin(file.path(folder, "library.svg"), "raw", 1e6),
                     readBin(file.path(folder, "console.svg"), "raw", 1e6))
    expect_error(plotK(r, file = file.path(folder, "k.gif")), "PNG, SVG or PDF")
    expect_false(file.exists(file.path(folder, "k.gif")))
    plotK(r, file = file.path(folder, "rf.svg"), rf = c(0.2, NA, 0.5))
    svg <- readLines(file.path(folder, "rf.svg"), warn = FALSE)
    expect_true(any(grepl("relative fit (RF)", svg, fixed = TRUE)))
    expect_equal(sum(lengths(regmatches(svg, gregexpr("<circle", svg)))), 3)
    expect_equal(sum(lengths(regmatches(svg, gregexpr("width=\"8\"", svg)))), 2)
  }
  expect_error(plotK(r[[1]]), "two numbers of clusters")
  expect_error(plotK(r, rf = 0.5), "one value per number of clusters")
  # A drawn seed is drawn once: each series is the one series of its k from that seed.
  drawn <- optRandom(p$M, 2:3, c("nul", "com"), rep = 20)
  expect_identical(drawn[["3"]]$seed, drawn[["2"]]$seed)
  again <- optRandom(p$M, 3, c("nul", "com"), rep = 20, seed = drawn[["2"]]$seed)
  expect_identical(drawn[["3"]]$bestTen, again$bestTen)
})
