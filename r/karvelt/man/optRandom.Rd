\name{optRandom}
\alias{optRandom}
\title{The best clusterings from random starts}
\description{
Runs the program's search: \code{rep} repetitions of local optimisation from random clusterings
of \code{k} clusters (or one from each clustering of \code{start}), and keeps the best ten.
With a seed, the result is that of \code{karvelt-console run --seed} on the same problem.
}
\usage{
optRandom(M, k, blocks, rep = 50, seed = NULL, nCores = 1, start = NULL, model = NULL, ...)
}
\arguments{
  \item{M, blocks, model}{the network and the block model, as for \code{\link{critFun}}.}
  \item{k}{the number of clusters.}
  \item{rep}{the number of repetitions.}
  \item{seed}{the random generator's seed: a whole number, or its digits as text (up to
    2^64 - 1); none: one is drawn and returned.}
  \item{nCores}{worker threads; 0: all hardware threads. The result is the same whatever the
    number.}
  \item{start}{starting clusterings in place of random ones: a vector, a matrix of one a row, or
    a list of them.}
  \item{...}{the settings of \code{\link{critFun}} by name: \code{errorType},
    \code{minimalSize}, \code{weights}, \code{priorities}, \code{diaDensity},
    \code{outDensity}, \code{tieThreshold}.}
}
\value{An object of class \code{"karvelt"}: \code{err}, the error of the best clustering;
\code{best}, a list of the distinct best clusterings (each \code{list(clu, err)}, the first with
\code{IM} and \code{EM}); \code{IM} and \code{EM}, its type codes and block errors;
\code{bestTen}, a data frame of error, repetition and clustering; \code{distinct}, the distinct
clusterings among them with how often each was found; \code{equivalentOptima}; \code{seed};
\code{repetitions} run of \code{planned}; \code{stopped}; \code{json}, the results document as
\code{run --json} writes it. See \code{\link{plot.karvelt}} and \code{\link{karveltClu}}.}
\details{An interrupt (Ctrl-C) ends the search after the repetition in progress: the result holds
the repetitions that ran, with a warning.}
\examples{
set.seed(1)
M <- matrix(rbinom(144, 1, 0.3), 12)
r <- optRandom(M, 3, c("nul", "com"), rep = 20, seed = 1)
r
summary(r)
}
