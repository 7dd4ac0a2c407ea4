# The marriages among the 16 Florentine families (Padgett), as the R package network ships them:
# KARVELT's optRandom and critFun beside blockmodeling's optRandomParC and critFunC on the same
# problems, with the times of both measured in this run.
library(karvelt)
data(flo, package = "network")
stopifnot(requireNamespace("blockmodeling", quietly = TRUE))
options(width = 150)
rep <- 100
problems <- list(list(k = 2, blocks = c("nul", "com")), list(k = 3, blocks = c("nul", "com")),
                 list(k = 3, blocks = c("nul", "reg")), list(k = 4, blocks = c("nul", "com")))
elapsed <- function(expr) system.time(expr)[["elapsed"]]
rows <- lapply(problems, function(p) {
  tk <- elapsed(r <- optRandom(flo, p$k, p$blocks, rep = rep, seed = 1))
  set.seed(1)
  tb <- elapsed(utils::capture.output(b <- blockmodeling::optRandomParC(
    flo, k = p$k, rep = rep, approaches = "bin", blocks = p$blocks, printRep = FALSE)))
  # One evaluation of the best clustering, timed over 200 calls of each.
  part <- karveltClu(r)
  ck <- elapsed(for (i in 1:200) e <- critFun(flo, part, p$blocks)) / 200
  cb <- elapsed(for (i in 1:200) f <- blockmodeling::critFunC(
    flo, part, approaches = "bin", blocks = p$blocks)) / 200
  data.frame(k = p$k, blocks = paste(p$blocks, collapse = "/"),
             optRandom.err = r$err, optRandomParC.err = blockmodeling::err(b),
             optRandom.s = tk, optRandomParC.s = tb, speedup = round(tb / tk, 1),
             critFun.err = e$err, critFunC.err = f$err,
             critFun.ms = round(1000 * ck, 3), critFunC.ms = round(1000 * cb, 3))
})
table <- do.call(rbind, rows)
print(table, row.names = FALSE)

best <- optRandom(flo, 3, c("nul", "com"), rep = rep, seed = 1)
print(best)
print(data.frame(family = rownames(flo), cluster = karveltClu(best)), row.names = FALSE)
plot(best, file = "florentine.png")
