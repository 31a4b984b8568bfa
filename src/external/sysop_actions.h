#pragma once

void HangUp();
void ChangeSecurity();
void ViewFile();
void DosShell();
void SendFiles();
void ReceiveFiles(bool automatic);
