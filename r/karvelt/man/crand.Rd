\name{crand}
\alias{crand}
\title{The adjusted Rand index of two partitions}
\description{
How far two partitions of the same units agree, corrected for chance (Hubert and Arabie): 1 for
identical partitions, about 0 for partitions that agree by chance only, below 0 for less. The
arguments are those of blockmodeling's \code{crand}, and so is the value, except where that is
0/0: where both partitions are one cluster, or both put every unit alone, they are identical and
the index is 1 (blockmodeling's \code{crand} gives \code{NaN}).
}
\usage{
crand(clu1, clu2)
}
\arguments{
  \item{clu1, clu2}{the cluster of each unit, in the same order of units: numbers, a factor or
    text (only which units share a label counts), or a result of \code{optRandom}, whose best
    clustering is taken.}
}
\value{
The adjusted Rand index, a number from -1 to 1. Partitions of different lengths, or with a
missing cluster (\code{NA}), are refused.
}
\seealso{\code{\link{optRandom}}, \code{\link{karveltClu}}}
\examples{
crand(c(1, 1, 2, 2, 3, 3), c("a", "a", "b", "b", "b", "c"))
crand(c(1, 1, 1), c(2, 2, 2))  # identical partitions: 1
}
