# R's interrupt (SIGINT, as Ctrl-C sends it) ends optRandom after the repetition in progress: the
# child R process gets its result with a warning and goes on.
test_that("an interrupt ends optRandom with what ran and a warning", {
  skip_on_os("windows")
  folder <- withr::local_tempdir()
  script <- file.path(folder, "child.R")
  pidFile <- file.path(folder, "pid")
  out <- file.path(folder, "out.rds")
  writeLines(c(
    "library(karvelt)",
    "set.seed(1)",
    "M <- matrix(rbinom(150 * 150, 1, 0.3), 150)",
    paste0("writeLines(as.character(Sys.getpid()), '", pidFile, "')"),
    "w <- NULL",
    "r <- withCallingHandlers(optRandom(M, 6, c('nul', 'com', 'reg'), rep = 1e6, seed = 1),",
    "  warning = function(c) { w <<- conditionMessage(c); invokeRestart('muffleWarning') })",
    "again <- optRandom(M, 6, c('nul', 'com', 'reg'), rep = r$repetitions, seed = 1)",
    # Several series: the interrupt ends the one in progress, and those after it do not run.
    paste0("writeLines('several', '", pidFile, ".2')"),
    "several <- suppressWarnings(optRandom(M, c(6, 7), c('nul', 'com', 'reg'), rep = 1e6))",
    "saveRDS(list(r = r[c('repetitions', 'planned', 'stopped', 'bestTen')], warning = w,",
    "             again = again$bestTen, several = names(several),",
    paste0("             severalStopped = several[[1]]$stopped), '", out, "')")), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  system2(rscript, script, wait = FALSE, stdout = file.path(folder, "log"),
          stderr = file.path(folder, "log"))
  for (i in 1:600) if (!file.exists(pidFile)) Sys.sleep(0.1)
  expect_true(file.exists(pidFile))
  pid <- as.integer(readLines(pidFile))
  Sys.sleep(1.5)  # into the search
  tools::pskill(pid, tools::SIGINT)
  for (i in 1:1200) if (!file.exists(paste0(pidFile, ".2"))) Sys.sleep(0.1)
  Sys.sleep(1.5)
  tools::pskill(pid, tools::SIGINT)
  for (i in 1:1200) if (!file.exists(out)) Sys.sleep(0.1)
  expect_true(file.exists(out), info = paste(readLines(file.path(folder, "log")), collapse = "\n"))
  got <- readRDS(out)
  expect_true(got$r$stopped)
  expect_gt(got$r$repetitions, 0)
  expect_lt(got$r$repetitions, 1e6)
  expect_match(got$warning, paste("interrupted: the result holds the", got$r$repetitions, "of"))
  # What ran is a whole series of that many repetitions.
  expect_identical(got$again, got$r$bestTen)
  expect_identical(got$several, "6")
  expect_true(got$severalStopped)
})
