#pragma once
// The field rules shared by the XML writer and the text generator: the text
// a value becomes under its kind, whether it counts as empty, and the
// message of a broken rule.

#include "dfe/core/TRURoFormatoCampo.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kv::campo {

// The two writers differ in a few kinds.
enum class Escritor { Writer, Gerador };

struct Campo
{
    QString texto;
    bool vazio = false;
    // Limits after the decimal separator was counted in.
    int minimo = 0;
    int maximo = 0;
    // fcDigitos with anything but digits (or nothing).
    bool conteudoInvalido = false;
};

// Decimals of a decimal kind for the writer, -1 for other kinds.
int casasDecimais(TRURoFormatoCampo tipo, Escritor quem);

// Raises kv::EConvertError for a date or time kind whose value is no date.
Campo formatar(TRURoFormatoCampo tipo, const QVariant &valor, int minimo, int maximo, int ocorrencias,
               bool suprimirDecimais, QChar decimalChar, Escritor quem);

// "Nenhum valor informado", the two length messages (with the value in
// brackets) or the empty text.
QString mensagem(const Campo &campo, int ocorrencias, const QVariant &valor);

// The value as the program shows it: decimal comma, dd/mm/yyyy dates.
QString valorComoTexto(const QVariant &valor);

// A wall-clock date and time, kept apart so that no time-zone lookup runs
// for values that never meet a zone.
struct DataHora
{
    QDate data; // null for no date
    QTime hora{0, 0};
};

// The value as a date and time. Raises kv::EConvertError for a value that
// is no date.
DataHora comoDataHora(const QVariant &valor);

// Positional date and time parts of the readers. The characters at the
// 1-based position as a number, raising kv::EConvertError when they are none;
// seconds read as 0 when they are no number.
int inteiroNaPosicao(const QString &texto, int inicio, int n);
int segundosNaPosicao(const QString &texto, int inicio);
// Raise kv::EConvertError for a day or time that does not exist.
QDate dataValida(int ano, int mes, int dia);
QTime horaValida(int hora, int minuto, int segundo);

// The alert template filled in; "%TAGNIVEL%" only when a level is given.
QString formatarAlerta(const QString &formato, const QString &id, const QString &tag, const QString &descricao,
                       const QString &msg, const QString *tagNivel = nullptr);

} // namespace kv::campo
