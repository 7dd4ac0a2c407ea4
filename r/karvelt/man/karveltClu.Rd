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
