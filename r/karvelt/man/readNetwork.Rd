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
