\name{karvelt-package}
\alias{karvelt-package}
\alias{karvelt}
\docType{package}
\title{Generalized blockmodeling by local optimisation}
\description{
The KARVELT library from R. \code{\link{optRandom}} searches for the clusterings of a network
that fit a block model best, from random or given starting clusterings; \code{\link{critFun}}
evaluates one clustering. Their arguments are named as those of \code{optRandomParC} and
\code{critFunC} of the package blockmodeling (binary approach), and the results are those of
\code{karvelt-console run} for the same problem and seed.
}
\seealso{\code{\link{optRandom}}, \code{\link{critFun}}, \code{\link{readNetwork}},
\code{\link{readModel}}, \code{\link{plot.karvelt}}, \code{\link{crand}}}
\keyword{package}
