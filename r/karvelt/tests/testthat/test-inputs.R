# The forms a network, a model and a start can take give the same problem.
p <- planted(5, c(4, 5, 3), matrix(c(1, 0, 1, 0, 1, 0, 1, 1, 0), 3), 0.05)

test_that("network and igraph objects are their adjacency matrices", {
  named <- p$M
  dimnames(named) <- list(paste0("v", 1:12), paste0("v", 1:12))
  direct <- optRandom(named, 3, c("nul", "com"), rep = 15, seed = 4)
  if (requireNamespace("network", quietly = TRUE)) {
    net <- network::network(named, directed = TRUE, loops = TRUE)
    r <- optRandom(net, 3, c("nul", "com"), rep = 15, seed = 4)
    expect_identical(r$bestTen, direct$bestTen)
    expect_identical(rownames(r$M), rownames(named))
  }
  if (requireNamespace("igraph", quietly = TRUE)) {
    g <- igraph::graph_from_adjacency_matrix(named, mode = "directed")
    r <- optRandom(g, 3, c("nul", "com"), rep = 15, seed = 4)
    expect_identical(r$bestTen, direct$bestTen)
    expect_identical(critFun(g, karveltClu(direct), c("nul", "com")),
                     critFun(named, karveltClu(direct), c("nul", "com")))
  }
})

test_that("readNetwork and readModel read what the matrix and the blocks say", {
  folder <- withr::local_tempdir()
  writeNetworkFile(file.path(folder, "p.net"), p$M)
  writeText(file.path(folder, "p.mdl"),
            "m\r\n3\r\n 0 3 1 0 1\r\n 1 2 2 4\r\n*Constraints\r\n 1 5 1 2\r\n")
  M <- readNetwork(file.path(folder, "p.net"))
  expect_equal(unname(M[, ]), p$M, ignore_attr = TRUE)
  expect_identical(rownames(M), paste0("u", 1:12))
  m <- readModel(file.path(folder, "p.mdl"))
  expect_identical(m$k, 3L)
  expect_identical(m$blocks[[1, 2]], "reg")
  expect_identical(m$blocks[[2, 1]], c("nul", "com"))
  expect_identical(m$penalties[1, 2], 2L)
  expect_identical(m$constraints$kind, 1L)
  # The model read back and the file are one problem.
  a <- optRandom(M, 3, model = m, rep = 10, seed = 8)
  b <- optRandom(M, 3, model = file.path(folder, "p.mdl"), rep = 10, seed = 8)
  expect_identical(a$bestTen, b$bestTen)
  expect_identical(critFun(M, karveltClu(a), model = m), critFun(M, karveltClu(a), model = file.path(folder, "p.mdl")))
})

test_that("starting clusterings run one repetition each; threads change nothing", {
  starts <- rbind(p$clu, rev(p$clu), sample(rep(1:3, 4)))
  r <- optRandom(p$M, blocks = c("nul", "com"), start = starts)
  expect_identical(r$repetitions, 3L)
  expect_lte(r$err, critFun(p$M, p$clu, c("nul", "com"))$err)
  one <- optRandom(p$M, 3, c("nul", "com"), rep = 40, seed = 2, nCores = 1)
  four <- optRandom(p$M, 3, c("nul", "com"), rep = 40, seed = 2, nCores = 4)
  expect_identical(four$bestTen, one$bestTen)
})

test_that("the result prints, sums up, plots and draws the program's picture", {
  r <- optRandom(p$M, 3, c("nul", "com"), rep = 10, seed = 1)
  expect_output(print(r), "Error of the best clustering")
  expect_output(print(summary(r)), "The best ten")
  expect_identical(clu(r), karveltClu(r))
  png(file.path(tempdir(), "base.png"))
  expect_silent(plot(r))
  dev.off()
  if (karvelt:::kv_can_draw_pictures()) {
    file <- file.path(withr::local_tempdir(), "x.png")
    plot(r, file = file)
    expect_identical(readBin(file, "raw", 8), as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)))
    expect_error(plot(r, file = "x.bmp"), "PNG, SVG or PDF")
    # A result read back from a file has lost the program's side of it.
    back <- unserialize(serialize(r, NULL))
    expect_error(plot(back, file = file), "picture is gone")
    # The base plot marks the program's misfit cells: as many as the error of this structural
    # model (every misfit a single cell).
    expect_identical(sum(r$cells$misfits), as.integer(r$err))
  }
})

test_that("drawing a picture leaves nothing in the temporary folder", {
  skip_if_not(karvelt:::kv_can_draw_pictures())
  # In a fresh R, as Qt looks for its runtime folder once a process; R removes its own
  # session folder at the end.
  tmp <- withr::local_tempdir()
  code <- paste0("library(karvelt); M <- matrix(c(0, 1, 1, 0), 2); ",
                 "r <- optRandom(M, 1, c('nul', 'com'), rep = 1, seed = 1); ",
                 "plot(r, file = tempfile(fileext = '.png')); cat(file.exists(Sys.getenv('XDG_RUNTIME_DIR')))")
  # R_TESTS, which R CMD check sets, names a file the tests' own R reads at its start.
  out <- system2("env", c("-u", "XDG_RUNTIME_DIR", "-u", "R_TESTS", paste0("TMPDIR=", tmp),
                          paste0("R_LIBS=", paste(.libPaths(), collapse = ":")),
                          file.path(R.home("bin"), "Rscript"), "-e", shQuote(code)),
                 stdout = TRUE, stderr = TRUE)
  expect_identical(tail(out, 1), "FALSE", info = paste(out, collapse = "\n"))
  expect_identical(list.files(tmp, all.files = TRUE, no.. = TRUE), character())
})
