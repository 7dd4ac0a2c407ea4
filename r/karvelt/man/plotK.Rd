\name{plotK}
\alias{plotK}
\title{The best error against the number of clusters}
\description{
Plots the best error of each number of clusters of a search at several (the
\code{kSummary} of \code{\link{optRandom}} given a vector of \code{k}), and, with \code{rf}, the
relative fit of each on a second axis. With \code{file}, writes the program's own plot instead
(PNG, SVG or PDF by the extension), as \code{karvelt-console run --k-plot} draws it.
}
\usage{
plotK(x, file = NULL, rf = NULL, main = NULL, ...)
}
\arguments{
  \item{x}{the result of \code{\link{optRandom}} for two numbers of clusters at least.}
  \item{file}{the plot's file, or \code{NULL} for the current graphics device.}
  \item{rf}{\code{NULL}, or one relative fit per number of clusters in increasing order of
    \code{k} (as \code{\link{RF}} gives them; \code{NA} for none).}
  \item{main}{the title.}
  \item{...}{passed to \code{plot}.}
}
\details{A number of clusters whose best error is infinite has no point. Writing a file needs a
build with Qt 6 Gui and Svg.}
\value{The \code{kSummary} invisibly, or with \code{file} the file's name.}
\examples{
baker <- readNetwork(system.file("extdata", "baker.net", package = "karvelt"))
diag(baker) <- 0
r <- optRandom(baker, 2:4, c("nul", "com"), rep = 10, seed = 1, approaches = "val",
               preSpecM = 2)
plotK(r)
f <- tempfile(fileext = ".svg")
plotK(r, file = f)
file.exists(f)
unlink(f)
}
