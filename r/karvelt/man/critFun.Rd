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
        model = NULL, approaches = "bin", preSpecM = NULL, homFun = "ss")
}
\arguments{
  \item{M}{the network: a numeric n x n matrix (under \code{approaches = "bin"} a value of at
    least \code{tieThreshold} is a tie; the other approaches read the values as they are), or a
    \code{network} or \code{igraph} object; up to 5000 units.}
  \item{clu}{the cluster of each unit, 1 to k (k at most 50); a factor, blockmodeling's
    \code{clu()} of a result or the result itself are also taken.}
  \item{blocks}{the allowed block types: a character vector for every block (codes
    \code{"nul"}, \code{"com"}, \code{"rdo"}, \code{"cdo"}, \code{"reg"}, \code{"rre"},
    \code{"cre"}, \code{"rfn"}, \code{"cfn"}, \code{"den"}, \code{"dnc"}, \code{"one"},
    \code{"sym"}, or the types' names; \code{"avg"} is \code{"den"}, as blockmodeling names it
    under the valued approaches), or a k x k list of such vectors (a pre-specified model),
    or blockmodeling's array of types by block.}
  \item{errorType}{\code{"constant"} or \code{"size"}.}
  \item{minimalSize}{the minimal size of dominant, functional and regular rows and columns.}
  \item{weights}{a named vector of type weights, such as \code{c(com = 2)}.}
  \item{priorities}{a named vector of type priorities, set in turn as the program's list does.}
  \item{diaDensity, outDensity}{the density thresholds on and off the diagonal.}
  \item{tieThreshold}{a value of at least this is a tie.}
  \item{approaches}{\code{"bin"} (binary, the ties), \code{"val"} (valued: how far values fall
    short of \code{preSpecM} where ties should be, and the values where none should be) or
    \code{"hom"} (homogeneity: the spread of the values in each block).}
  \item{preSpecM}{under \code{"val"}, the value at which a tie counts fully (above 0); needed
    there and taken nowhere else.}
  \item{homFun}{under \code{"hom"}, \code{"ss"} (sums of squares) or \code{"ad"} (absolute
    deviations).}
  \item{model}{in place of \code{blocks}: the name of a model file, or what
    \code{\link{readModel}} returned (penalties and constraints included).}
}
\value{A list: \code{err} the criterion; \code{IM} the k x k type codes (\code{NA} where no type
could be chosen); \code{EM} the k x k block errors (real under the valued approaches); \code{values} the block values;
\code{constraintPenalty}.}
\details{Bad arguments are errors that carry the program's message. Where several allowed types
of a block have the same error, the first in the order \code{nul}, \code{com}, \code{rdo},
\code{cdo}, \code{reg}, \code{rre}, \code{cre}, \code{rfn}, \code{cfn}, \code{den},
\code{dnc} is chosen.}
\examples{
M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)
critFun(M, c(1, 2, 1, 2), c("nul", "com"))
V <- M * c(2.5, 1, 0.5, 3)
critFun(V, c(1, 2, 1, 2), c("nul", "com"), approaches = "val", preSpecM = 2)
critFun(V, c(1, 2, 1, 2), c("nul", "com"), approaches = "hom", homFun = "ad")
}
