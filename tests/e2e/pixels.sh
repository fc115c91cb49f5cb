# Pixel checks on screenshots, through ImageMagick.

# Mean brightness (0..1) of a region WxH+X+Y of an image.
region_mean() {
  /usr/bin/convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# Standard deviation of brightness in a region: a flat colour gives about 0.
region_spread() {
  /usr/bin/convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:
}

# Fails unless the number a is greater than b.
expect_greater() {
  awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }' || fail "$3 ($1 is not above $2)"
}
