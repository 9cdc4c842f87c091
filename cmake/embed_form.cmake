# Script mode: writes OUT, a C++ file holding the text of IN as NS::NAME.
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\nnamespace ${NS} {\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"vcl_dfm(${text})vcl_dfm\";\n}\n")
