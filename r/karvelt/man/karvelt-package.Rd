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
\details{
\code{vignette("karvelt")} works through a binary network (the Florentine families) and a
valued one (citations among journals, shipped in \code{extdata}).
}
\examples{
# Citations among 20 social work journals (Baker 1992), as the console's files hold them.
baker <- readNetwork(system.file("extdata", "baker.net", package = "karvelt"))
diag(baker) <- 0
# Binary: a citation is a tie.
r <- optRandom(baker, 3, c("nul", "com"), rep = 20, seed = 1)
r$err
critFun(baker, karveltClu(r), c("nul", "com"))$err
# Valued: a tie counts fully at 2 citations.
v <- optRandom(baker, 3, c("nul", "com"), rep = 20, seed = 1, approaches = "val",
               preSpecM = 2)
split(rownames(baker), karveltClu(v))
}
\seealso{\code{\link{optRandom}}, \code{\link{critFun}}, \code{\link{readNetwork}},
\code{\link{readModel}}, \code{\link{plot.karvelt}}, \code{\link{crand}}}
\keyword{package}
