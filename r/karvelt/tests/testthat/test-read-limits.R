# A network file beyond the units of a file session is read up to the library's 5,000 units, and
# one beyond those is refused with the library's limit, in every format.
graphml <- function(n) {
  paste0("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
         "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n",
         "<graph edgedefault=\"undirected\">\n",
         paste0(sprintf("<node id=\"n%d\"/>", seq_len(n)), collapse = "\n"), "\n",
         paste0(sprintf("<edge source=\"n%d\" target=\"n%d\"/>", seq_len(n - 1), seq_len(n - 1) + 1),
                collapse = "\n"),
         "\n</graph>\n</graphml>\n")
}
gml <- function(n) {
  paste0("graph [\n", paste0(sprintf("  node [ id %d ]", seq_len(n)), collapse = "\n"), "\n",
         paste0(sprintf("  edge [ source %d target %d ]", seq_len(n - 1), seq_len(n - 1) + 1),
                collapse = "\n"), "\n]\n")
}
arcs <- function(n) {
  paste0("*Vertices ", n, "\r\n", paste0(seq_len(n), " \"v", seq_len(n), "\"\r\n", collapse = ""),
         "*Arcs\r\n1 2 1\r\n")
}

test_that("a network beyond 5,000 units is refused naming 5,000, in every format", {
  folder <- tempfile("limits")
  dir.create(folder)
  cases <- list(
    list("big.graphml", graphml, "the network has 5001 nodes; at most 5000 can be analysed"),
    list("big.gml", gml, "5001 nodes; at most 5000"),
    list("big.net", arcs, "The network has 5001 units; at most 5000"))
  for (case in cases) {
    path <- file.path(folder, case[[1]])
    writeText(path, case[[2]](5001))
    message <- tryCatch({
      readNetwork(path)
      "read"
    }, error = conditionMessage)
    expect_true(grepl(case[[3]], message, fixed = TRUE), label = paste(case[[1]], message))
    expect_false(grepl("250", message, fixed = TRUE), label = paste(case[[1]], message))
    # Below the limit, and beyond the units of a file session, it is read.
    writeText(path, case[[2]](300))
    expect_identical(dim(readNetwork(path)), c(300L, 300L), label = case[[1]])
  }
})
