\name{RF}
\alias{RF}
\title{Relative fit of a blockmodel}
\description{The relative fit of Cugmas and Ziberna, as blockmodeling's \code{RF} gives it in
expectation: 1 minus the error of \code{res} over the mean best error of the same search (its
seed, settings, repetitions and number of clusters) on \code{m} randomised networks, whose values
are relocated at random among the cells off the diagonal, the diagonal (loops) kept in place.}
\usage{RF(res, m = 10, loops = NULL)}
\arguments{
  \item{res}{a result of \code{\link{optRandom}} from random starts (of one number of clusters,
    or one element of a list of several).}
  \item{m}{the number of randomised networks.}
  \item{loops}{\code{NULL} or \code{FALSE}: the diagonal is kept apart, as blockmodeling does
    for a one-mode network; \code{TRUE} is refused.}
}
\value{A list: \code{RF}, \code{err}, the error of \code{res}, and \code{rand.err}, the best
error on each randomised network. Randomisation \code{i} of a seed is always the same network;
the randomisations run side by side on the \code{nCores} of \code{res}, and the result is the
same for any number of them. Unlike blockmodeling's, an error of 0 still runs the
randomisations (\code{RF} is then 1).}
\seealso{\code{\link{optRandom}}, \code{\link{crand}}}
\examples{
set.seed(1)
M <- matrix(rbinom(144, 1, 0.3), 12)
r <- optRandom(M, 3, c("nul", "com"), rep = 20, seed = 1)
fit <- RF(r, m = 20)
fit$RF
summary(fit$rand.err)
}
