# A network file of a matrix, as the console reads it, with CR LF line ends.
writeNetworkFile <- function(path, M) {
  n <- nrow(M)
  lines <- c(paste("*Vertices", n), sprintf("%d \"u%d\"", seq_len(n), seq_len(n)), "*Matrix",
             apply(M, 1, paste, collapse = " "))
  writeBin(charToRaw(paste0(paste(lines, collapse = "\r\n"), "\r\n")), path)
}

writeText <- function(path, text) writeBin(charToRaw(text), path)

# A planted network: k clusters of the given sizes, complete blocks where `image` is 1, each
# cell flipped with probability `noise`.
planted <- function(seed, sizes, image, noise) {
  set.seed(seed)
  clu <- rep(seq_along(sizes), sizes)
  M <- image[clu, clu]
  flip <- matrix(runif(length(M)) < noise, nrow(M))
  M[flip] <- 1 - M[flip]
  order <- sample(length(clu))
  list(M = M[order, order], clu = clu[order])
}

console <- function() {
  path <- Sys.getenv("KARVELT_CONSOLE")
  if (!nzchar(path) || !file.exists(path)) skip("KARVELT_CONSOLE names no console program")
  path
}

# The series of the console's run of p.net and p.mdl in `folder`, as its JSON gives it.
consoleSeries <- function(folder, options) {
  old <- setwd(folder)
  on.exit(setwd(old))
  status <- system2(console(), c("run", "p.net", "p.mdl", "--json", "r.json", options),
                    stdout = FALSE, stderr = FALSE)
  testthat::expect_equal(status, 0)
  jsonlite::fromJSON("r.json", simplifyVector = FALSE)$series[[1]]
}
