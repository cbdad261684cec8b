@echo off
rem Registers Tessel.dll and Quarto.dll from this folder with the 64-bit regsvr32.
setlocal
net session >nul 2>&1
if errorlevel 1 (
    echo register.cmd needs an administrator: right-click it and choose "Run as administrator".
    rem Held open: the window of a double-clicked script would close unread.
    pause
    exit /b 1
)
rem A 32-bit prompt sees the 64-bit System32 as Sysnative.
set regsvr32=%SystemRoot%\System32\regsvr32.exe
if exist "%SystemRoot%\Sysnative\regsvr32.exe" set regsvr32=%SystemRoot%\Sysnative\regsvr32.exe
for %%d in (Tessel.dll Quarto.dll) do (
    "%regsvr32%" /s "%~dp0%%d"
    if errorlevel 1 (
        echo regsvr32 could not register %%d.
        exit /b 1
    )
    echo Registered %%d.
)
