#pragma once
// Key filters for the keys typed into a field: each takes the key by
// reference and turns a refused key into #0 (a null QChar).

#include <QChar>
#include <QString>

// Accented letters become plain capitals, lower-case letters capitals; only
// Ctrl+C, Backspace, Tab, Ctrl+Enter, Enter, Ctrl+V, Ctrl+Z, the blank, the
// printable characters but the apostrophe, "^", "`" and "~", and "§", "ª",
// "º" pass.
void TiraAcento(QChar &key);
// Backspace, Enter, "," and the digits.
void SoNumero(QChar &key);
// Backspace, Enter and the letters A to Z, a to z.
void SoLetras(QChar &key);
// Backspace, Enter, S, N, s, n; with `maiusculas` made capitals.
void SoSimNao(QChar &key, bool maiusculas);
// Backspace, Enter, "-", ".", "/", the digits and the letters, as capitals.
void TeclaMaiuscula(QChar &key);
// Ctrl+C, Backspace, Tab, Enter, Ctrl+V, Ctrl+Z, the blank, "-", the digits,
// ";" and "?".
void SoListaNumeros(QChar &key);
// Backspace, Enter, ",", "." and the digits, "-" when `aceitaNegativo`; "," and
// "." become the decimal separator, refused when `texto` already has one
// unless `variasVirgulas`.
void FiltraValor(QChar &key, const QString &texto, bool aceitaNegativo, bool variasVirgulas);
