\name{karveltClu}
\alias{karveltClu}
\alias{clu}
\alias{print.karvelt}
\alias{summary.karvelt}
\alias{print.summary.karvelt}
\title{The clusterings of a result}
\description{
\code{karveltClu} (and \code{clu}, which reads the results of blockmodeling too, as that
package's \code{clu} reads these) gives a best clustering of a result. \code{print} shows the
best clustering with its image and error matrices; \code{summary} adds the best ten and the
distinct clusterings among them.
}
\usage{
karveltClu(res, which = 1, ...)
clu(res, which = 1, ...)
\method{print}{karvelt}(x, ...)
\method{summary}{karvelt}(object, ...)
}
\arguments{
  \item{res, x, object}{a result of \code{\link{optRandom}}.}
  \item{which}{which of the equivalent best clusterings.}
  \item{...}{ignored.}
}
\value{\code{karveltClu} and \code{clu}: the cluster numbers, one for each unit.
\code{print} returns its argument invisibly; \code{summary} an object of class
\code{"summary.karvelt"}, which prints.}
\examples{
# Two clusters of a 4-cycle: each unit is tied to both units of the other cluster.
M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)
r <- optRandom(M, 2, c("nul", "com"), rep = 10, seed = 1)
r
summary(r)
karveltClu(r)
identical(clu(r), karveltClu(r))
# Regular blocks: several clusterings fit without error, each one of r$best.
g <- optRandom(M, 2, c("nul", "reg"), exact = TRUE)
length(g$best)
karveltClu(g, which = 2)
}
