#pragma once
// What the report tests share: fake report programs ("java", the viewer's
// runtime, and "JasperReader", the server-built runner) in a folder put in
// front of PATH, each writing the arguments it received, NUL-separated, to a
// file of its own, with the viewer's program file and the reports a test
// installs in the program folder; and messages answered with OK and
// recorded.

#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "reports/TFormRelFiltro.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace kv::test {

class ProgramasFalsos
{
public:
    ProgramasFalsos()
    {
        for (const char *nome : {"java", "JasperReader"})
            escreve(QString::fromLatin1(nome));
        qputenv("PATH", pasta.path().toLocal8Bit() + ':' + m_path);
        qputenv("KELVORA_JASPERREADER", "JasperReader");
        qputenv("KV_FALSO_SAIDA", pasta.filePath(QStringLiteral("saida")).toLocal8Bit());
        DefinePastaPrograma(pasta.path() + QStringLiteral("/prog/"));
        // The viewer's program file beside the program; its reports are
        // installed by each test (instalaRelatorios).
        QDir().mkpath(pastaPrograma() + QStringLiteral("/relatorios"));
        QFile jar(pastaPrograma() + QStringLiteral("/jasperviewer.jar"));
        jar.open(QIODevice::WriteOnly);
    }
    ~ProgramasFalsos()
    {
        qputenv("PATH", m_path);
        qunsetenv("KELVORA_JASPERREADER");
        qunsetenv("KV_FALSO_SAIDA");
        DefinePastaPrograma(QString());
    }

    // Hides the fake runtime, so the viewer cannot start.
    void removeJava() { QFile::remove(pasta.filePath(QStringLiteral("java"))); }
    // Report files of the viewer, "<name>.jasper" under "relatorios".
    void instalaRelatorios(const QStringList &nomes)
    {
        for (const QString &nome : nomes) {
            QFile f(pastaPrograma() + QStringLiteral("/relatorios/") + nome + QStringLiteral(".jasper"));
            f.open(QIODevice::WriteOnly);
        }
    }

    // What the program named received on its next start (bounded wait: it
    // runs detached). A program that never ran gives one marker entry.
    QStringList argumentos(const QString &programa, int prazoMs = 10000)
    {
        const QString arquivo = pasta.filePath(QStringLiteral("saida-") + programa);
        QDeadlineTimer prazo(prazoMs);
        while (!QFile::exists(arquivo) && !prazo.hasExpired())
            QThread::msleep(5);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<não executou>")};
        QStringList r = QString::fromUtf8(f.readAll()).split(QChar(u'\0'));
        r.removeLast();
        f.remove();
        return r;
    }
    bool executou(const QString &programa) const
    {
        return QFile::exists(pasta.filePath(QStringLiteral("saida-") + programa));
    }

    QString pastaPrograma() const { return pasta.path() + QStringLiteral("/prog"); }

    QTemporaryDir pasta;

private:
    void escreve(const QString &nome)
    {
        QFile f(pasta.filePath(nome));
        f.open(QIODevice::WriteOnly);
        const QByteArray saida = "\"$KV_FALSO_SAIDA-" + nome.toLatin1();
        f.write("#!/bin/sh\n: > " + saida + ".tmp\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> " + saida
                + ".tmp\"; done\nmv " + saida + ".tmp\" " + saida + "\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QByteArray m_path = qgetenv("PATH");
};

// The messages' texts without the login line in front.
inline QStringList textos(const ModalScript &script)
{
    QStringList r;
    for (const ShownDialog &d : script.shown())
        r << d.text.section(QLatin1Char('\n'), 1);
    return r;
}

// The lines of a golden file of the filter screens, "{hoje}" replaced by
// the day given (yyyy-MM-dd) and "{hojebr}" by the same day as dd/MM/yyyy.
// With KV_GRAVA_GOLDEN set, the file is first written from `obtido` (the
// day put back as the placeholders), for a new screen to be checked line by
// line against its block.
inline QStringList GoldenRelFiltros(const QString &nome, const QString &hoje, const QStringList &obtido = {})
{
    const QString caminho = sourceDir() + QStringLiteral("/reports/tests/fixtures/relfiltros/") + nome +
                            QStringLiteral(".txt");
    const QString hojeBr = QDate::fromString(hoje, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    if (!qEnvironmentVariableIsEmpty("KV_GRAVA_GOLDEN") && !obtido.isEmpty()) {
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly))
            f.write((obtido.join(u'\n')
                         .replace(hoje, QStringLiteral("{hoje}"))
                         .replace(hojeBr, QStringLiteral("{hojebr}"))
                     + u'\n')
                        .toUtf8());
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<sem arquivo ") + nome + u'>'};
    QStringList linhas = QString::fromUtf8(f.readAll())
                             .replace(QStringLiteral("{hoje}"), hoje)
                             .replace(QStringLiteral("{hojebr}"), hojeBr)
                             .split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Every filter of a filter screen set away from its default, in the order
// the controls were made: each multi-select lookup holds two codes, each
// other code or text its own number, the value is typed with a comma (and
// left, where leaving converts it), each choice takes its last item, each
// box is flipped and each date is a day of its own; the format is PDF.
inline void PreencheFiltros(TFormRelFiltro *f, const QStringList &multi)
{
    int n = 10;
    int dia = 1;
    for (QObject *o : f->GroupBox1->children()) {
        const QString nome = o->objectName();
        if (auto *combo = qobject_cast<TComboBox *>(o)) {
            combo->SetItemIndex(combo->Items().size() - 1);
        } else if (auto *radio = qobject_cast<TRadioGroup *>(o)) {
            radio->SetItemIndex(radio->Items().size() - 1);
        } else if (auto *check = qobject_cast<TCheckBox *>(o)) {
            check->SetChecked(!check->Checked());
        } else if (auto *data = qobject_cast<TDateTimePicker *>(o)) {
            data->SetDate(QDate(2026, 3, dia++));
        } else if (auto *edit = qobject_cast<TEdit *>(o)) {
            if (nome.endsWith(QLatin1String("Des")))
                continue;
            if (multi.contains(nome.mid(4))) {
                edit->SetText(QStringLiteral("VÁRIOS"));
                f->Controle<TEdit>(nome + QStringLiteral("Des"))
                    ->SetText(QString::number(n) + u',' + QString::number(n + 1));
                n += 2;
            } else if (nome == QLatin1String("EditValor")) {
                edit->SetText(QStringLiteral("1.234,50"));
                if (edit->OnExit)
                    edit->OnExit(edit);
            } else {
                edit->SetText(QString::number(n++));
            }
        }
    }
    f->rgFormato->SetItemIndex(1);
}

} // namespace kv::test
