[playlist]
File1=/music/a.mp3
Title1=Song
Length1=201
NumberOfEntries=1
Version=2
