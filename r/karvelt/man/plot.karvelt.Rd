\name{plot.karvelt}
\alias{plot.karvelt}
\title{The picture of a result}
\description{
Draws the network arranged by the best clustering: the blocks' borders, the cells that misfit
their block's type filled red, and blocks that misfit as a whole framed red. With \code{file},
writes the program's own picture of the series instead (PNG, SVG or PDF by the extension), as
\code{karvelt-console}'s \code{picture} command draws it.
}
\usage{
\method{plot}{karvelt}(x, file = NULL, main = NULL, ...)
}
\arguments{
  \item{x}{a result of \code{\link{optRandom}}.}
  \item{file}{the picture's file, or \code{NULL} for the current graphics device.}
  \item{main}{the title.}
  \item{...}{passed to \code{image}.}
}
\details{The misfit cells come from the program's picture, which a build without Qt 6 Gui and
Svg does not draw; such a build plots the clustered matrix without them.}
\value{\code{x} invisibly, or with \code{file} the file's name.}
\examples{
baker <- readNetwork(system.file("extdata", "baker.net", package = "karvelt"))
diag(baker) <- 0
r <- optRandom(baker, 3, c("nul", "com"), rep = 20, seed = 1, approaches = "val",
               preSpecM = 2)
plot(r)
f <- tempfile(fileext = ".svg")
plot(r, file = f)
file.exists(f)
unlink(f)
}
