# The valued and homogeneity approaches against blockmodeling's critFunC, used as a black box, on
# random valued networks (zeros, equal values, loops; negative values for homogeneity) and
# clusterings with one-unit clusters. Where the peer departs from the papers, the program follows
# the papers, and those cases are left out: the valued dominant types, and the valued average of a
# one-unit block or of a diagonal block whose loops reach m times its units (here: no loops and
# no one-unit clusters with "avg").
skip_if_not_installed("blockmodeling")

valuedCase <- function(seed, negative = FALSE, loops = TRUE, single = TRUE) {
  set.seed(seed)
  n <- sample(6:12, 1)
  k <- sample(2:4, 1)
  values <- c(0, 0, 0, 1, 1, 2, 3, round(runif(5, 0, 5), 2))
  if (negative) values <- c(values, -1, -2.5)
  M <- matrix(sample(values, n * n, TRUE), n)
  if (!loops) diag(M) <- 0
  clu <- if (single) c(seq_len(k), sample(k, n - k, TRUE))[sample(n)]
         else sample(rep_len(seq_len(k), n))
  list(M = M, clu = clu)
}

cases <- list(
  list(approach = "val", m = 2, blocks = c("nul", "com")),
  list(approach = "val", m = 1.5, blocks = c("nul", "reg")),
  list(approach = "val", m = 3, blocks = c("nul", "com", "reg", "dnc")),
  list(approach = "val", m = 2, blocks = c("rre", "cre")),
  list(approach = "val", m = 2.5, blocks = c("nul", "rfn", "cfn")),
  list(approach = "val", m = 2, blocks = c("nul", "com", "avg"), loops = FALSE, single = FALSE),
  list(approach = "hom", fun = "ss", blocks = c("nul", "com"), negative = TRUE),
  list(approach = "hom", fun = "ad", blocks = c("nul", "com"), negative = TRUE),
  list(approach = "hom", fun = "ss", blocks = c("nul", "reg")),
  list(approach = "hom", fun = "ad", blocks = c("nul", "reg", "rre", "cre")),
  list(approach = "hom", fun = "ss", blocks = c("com", "rfn", "cfn"), negative = TRUE),
  list(approach = "hom", fun = "ad", blocks = c("nul", "rfn", "cfn", "dnc"))
)

test_that("critFun's valued and homogeneity errors and types are critFunC's", {
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    args <- if (case$approach == "val") list(approaches = "val", preSpecM = case$m)
            else list(approaches = "hom", homFun = case$fun)
    for (seed in 1:20) {
      x <- valuedCase(100 * i + seed, isTRUE(case$negative), !isFALSE(case$loops),
                      !isFALSE(case$single))
      label <- paste(case$approach, case$fun, paste(case$blocks, collapse = ","), "seed", seed)
      ours <- do.call(critFun, c(list(x$M, x$clu, case$blocks), args))
      peer <- do.call(blockmodeling::critFunC, c(list(x$M, x$clu, blocks = case$blocks), args))
      expect_equal(ours$err, peer$err, tolerance = 1e-9, label = label)
      expect_equal(ours$EM, drop(peer$EM), tolerance = 1e-9, ignore_attr = TRUE, label = label)
      # Where types tie, both take the first in the order of the types (given here in the
      # program's order); the peer's sums in another order can part a tie by a rounding, so a
      # tie is a difference within 1e-9.
      byType <- vapply(case$blocks, function(t) {
        as.vector(do.call(critFun, c(list(x$M, x$clu, t), args))$EM)
      }, numeric(length(ours$EM)))
      for (b in seq_along(ours$IM)) {
        e <- byType[b, ]
        tied <- case$blocks[abs(e - min(e)) <= 1e-9 * max(1, abs(min(e)))]
        expect_identical(ours$IM[[b]], tied[1], label = paste(label, "block", b))
        expect_true(drop(peer$IM)[[b]] %in% tied, label = paste(label, "block", b))
      }
    }
  }
})

test_that("optRandom's best under an approach is evaluated as critFunC evaluates it", {
  for (case in cases[c(1, 3, 7, 10)]) {
    x <- valuedCase(7, isTRUE(case$negative))
    label <- paste(case$approach, paste(case$blocks, collapse = ","))
    args <- if (case$approach == "val") list(approaches = "val", preSpecM = case$m)
            else list(approaches = "hom", homFun = case$fun)
    r <- suppressWarnings(do.call(optRandom, c(list(x$M, 3, case$blocks, rep = 30, seed = 1),
                                               args)))
    peer <- do.call(blockmodeling::critFunC, c(list(x$M, karveltClu(r), blocks = case$blocks),
                                               args))
    expect_equal(r$err, peer$err, tolerance = 1e-9, label = label)
    expect_equal(r$IM, drop(peer$IM), ignore_attr = TRUE, label = label)
    # No clustering the search filed beats it.
    expect_true(all(r$bestTen$error >= r$err), label = label)
  }
})

test_that("optRandom under an approach gives the console's run with that approach", {
  skip_if_not_installed("jsonlite")
  folder <- withr::local_tempdir()
  x <- valuedCase(3)
  n <- nrow(x$M)
  lines <- c(paste("*Vertices", n), sprintf("%d \"u%d\"", seq_len(n), seq_len(n)), "*Matrix",
             apply(x$M, 1, function(r) paste(format(r, trim = TRUE), collapse = " ")))
  writeText(file.path(folder, "p.net"), paste0(paste(lines, collapse = "\r\n"), "\r\n"))
  writeText(file.path(folder, "p.mdl"), "s\r\n3\r\n 0 3 1 0 1\r\n")
  net <- readNetwork(file.path(folder, "p.net"))
  runs <- list(
    list(options = c("--approach", "valued", "--m", "2.5"),
         args = list(approaches = "val", preSpecM = 2.5)),
    list(options = c("--approach", "homogeneity", "--homogeneity", "ad"),
         args = list(approaches = "hom", homFun = "ad")),
    list(options = c("--approach", "homogeneity"), args = list(approaches = "hom"))
  )
  for (run in runs) {
    label <- paste(run$options, collapse = " ")
    series <- consoleSeries(folder, c(run$options, "--seed", "5", "--clusters", "3",
                                      "--repetitions", "25"))
    r <- suppressWarnings(do.call(optRandom, c(list(net, 3, model = file.path(folder, "p.mdl"),
                                                    rep = 25, seed = 5), run$args)))
    mine <- jsonlite::fromJSON(r$json, simplifyVector = FALSE)
    expect_identical(mine$series[[1]]$best_ten, series$best_ten, label = label)
    expect_equal(r$EM, t(matrix(unlist(series$best$block_errors), 3)), label = label)
  }
})

test_that("the approaches' arguments are refused with the program's message", {
  M <- matrix(c(0, 2.5, 1, 0.5, 0, 3, 1, 1, 0), 3)
  cases <- list(
    list(quote(critFun(M, c(1, 2, 2), c("nul", "com"), approaches = "valued")),
         "approaches is \"bin\", \"val\" or \"hom\", not \"valued\"."),
    list(quote(critFun(M, c(1, 2, 2), c("nul", "com"), approaches = "val")),
         "approaches = \"val\" needs preSpecM"),
    list(quote(critFun(M, c(1, 2, 2), c("nul", "com"), approaches = "val", preSpecM = 0)),
         "preSpecM is a number above 0, not 0."),
    list(quote(critFun(M, c(1, 2, 2), c("nul", "com"), approaches = "hom", preSpecM = 2)),
         "preSpecM is the parameter of approaches = \"val\"."),
    list(quote(critFun(M, c(1, 2, 2), c("nul", "com"), approaches = "hom", homFun = "bll")),
         "homFun is \"ss\" or \"ad\", not \"bll\"."),
    list(quote(optRandom(M, 2, c("nul", "com"), approaches = "hom", homFun = 1)),
         "homFun is \"ss\" or \"ad\", not 1."),
    list(quote(optRandom(M, 2, c("nul", "com"), approaches = "val")),
         "approaches = \"val\" needs preSpecM")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    label <- deparse(case[[1]])[1]
    expect_s3_class(err, "error")
    expect_match(conditionMessage(err), case[[2]], fixed = TRUE, label = label)
    expect_identical(conditionCall(err)[[1]], case[[1]][[1]], label = label)
  }
})

test_that("\"avg\" is the density type, written so under the valued approaches only", {
  x <- valuedCase(11, loops = FALSE, single = FALSE)
  args <- list(approaches = "val", preSpecM = 2)
  avg <- do.call(critFun, c(list(x$M, x$clu, c("nul", "avg"), weights = c(avg = 3)), args))
  den <- do.call(critFun, c(list(x$M, x$clu, c("nul", "den"), weights = c(den = 3)), args))
  expect_identical(avg, den)
  expect_true(any(avg$IM == "avg") && !any(avg$IM == "den"))
  expect_true(any(critFun(x$M > 0, x$clu, c("nul", "avg"))$IM == "den"))
})

test_that("beyond 250 units the approaches on tie values search and evaluate alike", {
  set.seed(3)
  M <- matrix(rbinom(300 * 300, 3, 0.05), 300)
  r <- optRandom(M, 2, c("nul", "com"), rep = 2, seed = 5, approaches = "hom", homFun = "ad")
  expect_identical(critFun(M, karveltClu(r), c("nul", "com"), approaches = "hom",
                           homFun = "ad")$err, r$err)
  expect_gt(r$err, 0)
})
