# Reads cases of two-mode networks with a pair of partitions and writes the peer package's
# criterion of each, through its own path for two modes: two2one, then critFunC with the blocks
# of row clusters by column clusters allowing the case's types and every other block null.
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(blockmodeling))
lines <- readLines(args[1])
out <- file(args[2], "w")
words <- function(line) strsplit(line, " ")[[1]]
i <- 1
while (i <= length(lines)) {
  head <- words(lines[i])
  id <- head[2]; approach <- head[3]; param <- head[4]
  n1 <- as.integer(head[5]); n2 <- as.integer(head[6])
  k1 <- as.integer(head[7]); k2 <- as.integer(head[8])
  K <- k1 + k2
  # One line of types a block, row cluster by column cluster.
  sets <- lapply(lines[(i + 1):(i + k1 * k2)], words)
  i <- i + 1 + k1 * k2
  M <- matrix(as.numeric(unlist(lapply(lines[i:(i + n1 - 1)], words))), n1, byrow = TRUE)
  i <- i + n1
  rows <- as.integer(words(lines[i])); cols <- as.integer(words(lines[i + 1]))
  i <- i + 2
  one <- two2one(M, clu = list(rows, cols))
  B <- array(NA, dim = c(max(lengths(sets)), K, K))
  B[1, , ] <- "nul"
  for (a in 1:k1) for (b in 1:k2) {
    set <- sets[[(a - 1) * k2 + b]]
    B[seq_along(set), a, k1 + b] <- set
  }
  r <- if (approach == "bin") {
    critFunC(one$M, one$clu, approaches = "bin", blocks = B)
  } else if (approach == "val") {
    critFunC(one$M, one$clu, approaches = "val", blocks = B, preSpecM = as.numeric(param))
  } else {
    critFunC(one$M, one$clu, approaches = "hom", homFun = param, blocks = B)
  }
  writeLines(sprintf("case %s %.17g", id, r$err), out)
}
close(out)
