# Reads cases of valued networks and clusterings and writes the peer package's criterion, block
# types and per-type block errors for each (diag = 1, regFun = "max", its defaults).
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(blockmodeling))
lines <- readLines(args[1])
out <- file(args[2], "w")
i <- 1
while (i <= length(lines)) {
  head <- strsplit(lines[i], " ")[[1]]
  id <- head[2]; approach <- head[3]; param <- head[4]; n <- as.integer(head[5])
  blocks <- strsplit(lines[i + 1], " ")[[1]]
  M <- matrix(as.numeric(unlist(strsplit(lines[(i + 2):(i + 1 + n)], " "))), n, byrow = TRUE)
  clu <- as.integer(strsplit(lines[i + 2 + n], " ")[[1]])
  i <- i + 3 + n
  r <- if (approach == "val") {
    critFunC(M, clu, approaches = "val", blocks = blocks, preSpecM = as.numeric(param))
  } else {
    critFunC(M, clu, approaches = "hom", homFun = param, blocks = blocks)
  }
  k <- max(clu)
  writeLines(sprintf("case %s %.17g", id, r$err), out)
  for (a in 1:k) for (b in 1:k) {
    writeLines(sprintf("type %d %d %s", a, b, r$IM[1, a, b]), out)
    for (t in seq_along(blocks)) {
      writeLines(sprintf("earr %d %d %s %.17g", a, b, blocks[t], r$Earr[t, 1, a, b]), out)
    }
  }
}
close(out)
