# The toolchain's tools, each as <role>=<program name>, the role being the
# tool type velk runs it as. Read by the toolchain file (velk-m16c.cmake),
# which checks at configure that they are where velk will look, and by
# velk's own build (VelkToolNames.cmake), which gives the names to the code.
set(VELK_TOOLS
  cxx=fenk cc=balk asm=tursk prelink=hovsk link=jorsk dump=sarsk munch=gamsk lc=wirk)
