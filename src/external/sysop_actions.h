#pragma once

void HangUp();
void ChangeSecurity();
void DosShell();
void SendFiles();
void ReceiveFiles(bool automatic);
