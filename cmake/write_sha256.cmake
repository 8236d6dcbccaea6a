# cmake -DIN=file -DOUT=file.sha256 -P write_sha256.cmake: the file's SHA-256 in hexadecimal.
file(SHA256 ${IN} digest)
file(WRITE ${OUT} ${digest})
