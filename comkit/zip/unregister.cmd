@echo off
rem Removes every key Tessel.dll and Quarto.dll of this folder wrote, with the 64-bit regsvr32.
setlocal
net session >nul 2>&1
if errorlevel 1 (
    echo unregister.cmd needs an administrator: right-click it and choose "Run as administrator".
    rem Held open: the window of a double-clicked script would close unread.
    pause
    exit /b 1
)
rem A 32-bit prompt sees the 64-bit System32 as Sysnative.
set regsvr32=%SystemRoot%\System32\regsvr32.exe
if exist "%SystemRoot%\Sysnative\regsvr32.exe" set regsvr32=%SystemRoot%\Sysnative\regsvr32.exe
for %%d in (Tessel.dll Quarto.dll) do (
    "%regsvr32%" /u /s "%~dp0%%d"
    if errorlevel 1 (
        echo regsvr32 could not unregister %%d.
        exit /b 1
    )
    echo Unregistered %%d.
)
