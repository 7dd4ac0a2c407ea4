\name{readNetwork}
\alias{readNetwork}
\alias{readModel}
\alias{print.karveltModel}
\title{Network and model files}
\description{
\code{readNetwork} reads any network file the program reads (a matrix, or lists of arcs and
edges) into a numeric matrix named by its units. \code{readModel} reads a model file into its
allowed types by block, penalties and constraints, for \code{model =} of
\code{\link{optRandom}} and \code{\link{critFun}}.
}
\usage{
readNetwork(path)
readModel(path)
\method{print}{karveltModel}(x, ...)
}
\arguments{
  \item{path}{the file.}
  \item{x}{what \code{readModel} returned.}
  \item{...}{ignored.}
}
\value{\code{readNetwork}: the matrix, with the file's name as its attribute \code{"file"}.
\code{readModel}: a list of class \code{"karveltModel"}: \code{k}, \code{blocks} (a k x k list
of type codes), \code{penalties}, \code{constraints} (a data frame of kind, weight, first and
second), \code{warnings} (what the reader took in an unexpected way), \code{file} and
\code{digest}.}
\examples{
# The files that ship with the package: citations among journals, and the console's example
# model (null and complete blocks in up to four clusters).
baker <- readNetwork(system.file("extdata", "baker.net", package = "karvelt"))
baker[1:4, 1:4]
model <- readModel(system.file("extdata", "example.mdl", package = "karvelt"))
model
optRandom(baker, 3, model = model, rep = 20, seed = 1)$err
# A small network file of a matrix.
f <- tempfile(fileext = ".net")
writeLines(c("*Vertices 3", '1 "Ann"', '2 "Bob"', '3 "Cleo"', "*Matrix",
             "0 1 0", "1 0 2", "0 0 0"), f)
readNetwork(f)
unlink(f)
}
