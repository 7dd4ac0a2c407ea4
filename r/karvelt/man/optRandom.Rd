\name{optRandom}
\alias{optRandom}
\title{The best clusterings from random starts}
\description{
Runs the program's search: \code{rep} repetitions of local optimisation from random clusterings
of \code{k} clusters (or one from each clustering of \code{start}), and keeps the best ten.
With a seed, the result is that of \code{karvelt-console run --seed} on the same problem.
Several numbers of clusters run one series each, as \code{run --clusters 2-4} does.
}
\usage{
optRandom(M, k, blocks, rep = 50, seed = NULL, nCores = 1, start = NULL, model = NULL,
          untilFound = NULL, timeLimit = NULL, starts = "mix", exact = FALSE,
          exactLimit = 3e8, ...)
}
\arguments{
  \item{M, blocks, model}{the network and the block model, as for \code{\link{critFun}}.}
  \item{k}{the number of clusters, from 1 to 50; or several, each once (such as \code{2:4}):
    one series for each, in turn, all from one seed (the one given, or the one drawn for the
    first). Each is checked against the network and the model before the first series runs.}
  \item{rep}{the number of repetitions.}
  \item{seed}{the random generator's seed: a whole number, or its digits as text (up to
    2^64 - 1); none: one is drawn and returned.}
  \item{nCores}{worker threads; 0: all hardware threads. The result is the same whatever the
    number.}
  \item{start}{starting clusterings in place of random ones: a vector, a matrix of one a row, or
    a list of them.}
  \item{untilFound}{end the series once its best was found this often (\code{rep} is then the
    most it runs); \code{NULL}: never.}
  \item{timeLimit}{end the series after the repetition that passes this many seconds;
    \code{NULL}: never.}
  \item{starts}{how random starts are drawn: \code{"mix"} (the desktop program's and the console
    scripts' rule), \code{"profiles"} (a size profile drawn first: some one-unit clusters, the
    rest split at random) or \code{"uniform"} (every unit's cluster drawn uniformly, none left
    empty); with \code{"+indirect"} (e.g. \code{"mix+indirect"}) the starts from equivalence of
    the units' ties take the first repetitions, and \code{"indirect"} is a series of those alone.}
  \item{exact}{search every clustering into exactly \code{k} non-empty clusters instead of random
    starts: the result is the optimum, certified, with every optimal clustering.}
  \item{exactLimit}{the most clusterings the exact search takes on; a larger problem is refused
    with the count.}
  \item{...}{the settings of \code{\link{critFun}} by name: \code{errorType},
    \code{minimalSize}, \code{weights}, \code{priorities}, \code{diaDensity},
    \code{outDensity}, \code{tieThreshold}, \code{approaches}, \code{preSpecM},
    \code{homFun}.}
}
\value{An object of class \code{"karvelt"}: \code{err}, the error of the best clustering;
\code{best}, a list of the distinct best clusterings (each \code{list(clu, err)}, the first with
\code{IM} and \code{EM}); \code{IM} and \code{EM}, its type codes and block errors;
\code{bestTen}, a data frame of error, repetition and clustering; \code{distinct}, the distinct
clusterings among them with how often each was found; \code{equivalentOptima}; \code{seed};
\code{repetitions} run of \code{planned}; \code{stopped}; \code{endedBy}, what ended the series
(\code{"repetitions"}, \code{"until-found"}, \code{"time-limit"}, \code{"stop"} or
\code{"exact"}); \code{warnings}, the program's warnings (also given as R warnings);
\code{certified}, \code{TRUE} for the optimum of an exact search, whose \code{best} then lists
every optimal clustering (the first 1000 of \code{optimaCount}); \code{json}, the results
document as \code{run --json} writes it. See \code{\link{plot.karvelt}} and \code{\link{karveltClu}}.

With several numbers of clusters, a list of such results named by them (\code{r[["3"]]}), each
what that \code{k} alone gives with that seed. Its attribute \code{"kSummary"} is the error
against k, as \code{run --clusters} sums it up: a data frame with a row per \code{k} in increasing
order, \code{err} (the best error), \code{found} (how often it was found) and \code{ariToNext},
the adjusted Rand index (\code{\link{crand}}) of its best clustering to the best of the next
larger \code{k} (\code{NA} for the largest).}
\details{An interrupt (Ctrl-C) ends the search after the repetition in progress: the result holds
the repetitions that ran, with a warning; of several series, the series that ran, the
interrupted one the last. A best clustering found only once may not be the
optimum: a warning says so; run more repetitions, or \code{untilFound}.

Networks of more than 250 units (up to 5000) are searched by the library's engine for large
networks, with the same moves, start rules and stopping rules; there the exact search is
refused by its count of clusterings.}
\examples{
set.seed(1)
M <- matrix(rbinom(144, 1, 0.3), 12)
r <- optRandom(M, 3, c("nul", "com"), rep = 20, seed = 1)
r
summary(r)
optRandom(M, 3, c("nul", "com"), rep = 1000, untilFound = 5, seed = 1)$endedBy
optRandom(M, 3, c("nul", "com"), exact = TRUE)$certified
scan <- optRandom(M, 2:4, c("nul", "com"), rep = 20, seed = 1)
sapply(scan, `[[`, "err")
attr(scan, "kSummary")
}
