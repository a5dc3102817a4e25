# The bare copy of a page's design (cmake -DIN=page.ui -DOUT=bare.ui -DNAME=page -P bare_ui.cmake):
# the same widgets, layouts and texts, with the program's own widget classes
# standing for the Qt classes they extend (BareWidgets.h), and the form's
# class renamed Bare_<page> so that it links beside the program's own.
file(READ "${IN}" ui)
string(REPLACE "<class>${NAME}</class>" "<class>Bare_${NAME}</class>" ui "${ui}")
string(REGEX REPLACE "<header>gui/widgets/[A-Za-z]+\\.h</header>" "<header>BareWidgets.h</header>" ui "${ui}")
file(WRITE "${OUT}" "${ui}")
