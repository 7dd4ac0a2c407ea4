\name{critFun}
\alias{critFun}
\title{The criterion of a clustering}
\description{
The error of a clustering under a block model, with each block's chosen type and error, as the
list file of the program prints them.
}
\usage{
critFun(M, clu, blocks, errorType = "constant", minimalSize = 1, weights = NULL,
        priorities = NULL, diaDensity = NULL, outDensity = NULL, tieThreshold = 1,
        model = NULL)
}
\arguments{
  \item{M}{the network: a numeric n x n matrix of whole values (a value of at least
    \code{tieThreshold} is a tie), or a \code{network} or \code{igraph} object.}
  \item{clu}{the cluster of each unit, 1 to k; a factor, blockmodeling's \code{clu()} of a result
    or the result itself are also taken.}
  \item{blocks}{the allowed block types: a character vector for every block (codes
    \code{"nul"}, \code{"com"}, \code{"rdo"}, \code{"cdo"}, \code{"reg"}, \code{"rre"},
    \code{"cre"}, \code{"rfn"}, \code{"cfn"}, \code{"den"}, \code{"dnc"}, \code{"one"},
    \code{"sym"}, or the types' names), or a k x k list of such vectors (a pre-specified model),
    or blockmodeling's array of types by block.}
  \item{errorType}{\code{"constant"} or \code{"size"}.}
  \item{minimalSize}{the minimal size of dominant, functional and regular rows and columns.}
  \item{weights}{a named vector of type weights, such as \code{c(com = 2)}.}
  \item{priorities}{a named vector of type priorities, set in turn as the program's list does.}
  \item{diaDensity, outDensity}{the density thresholds on and off the diagonal.}
  \item{tieThreshold}{a value of at least this is a tie.}
  \item{model}{in place of \code{blocks}: the name of a model file, or what
    \code{\link{readModel}} returned (penalties and constraints included).}
}
\value{A list: \code{err} the criterion; \code{IM} the k x k type codes (\code{NA} where no type
could be chosen); \code{EM} the k x k error counts; \code{values} the block values;
\code{constraintPenalty}.}
\details{Bad arguments are errors that carry the program's message.}
\examples{
M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)
critFun(M, c(1, 2, 1, 2), c("nul", "com"))
}
