#pragma once
// What the book tests share: a desktop folder of their own, a private
// settings folder (the port map), the "open" service and the printer choice
// recorded, and the wait dialog found among the windows.

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/TFormAguarde.h"
#include "core/TRegistroWindows.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace kv::test {

struct MesaLivros {
    QTemporaryDir config, desktop, registro;
    QByteArray configAntes;
    QList<QUrl> abertos;
    QStringList portas;  // what the printer choice answers, in order ("" cancels)
    int copias = 1;

    MesaLivros()
    {
        configAntes = qgetenv("XDG_CONFIG_HOME");
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        kv::definirPastaRegistro(registro.path());
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
        kv::MostraEscolhaImpressora = [this](const QString &) {
            kv::EscolhaImpressora e;
            e.porta = portas.isEmpty() ? QString() : portas.takeFirst();
            e.escolhida = !e.porta.isEmpty();
            e.copias = copias;
            return e;
        };
    }
    ~MesaLivros()
    {
        kv::AbreEnderecoHook = nullptr;
        kv::MostraEscolhaImpressora = nullptr;
        kv::definirPastaRegistro(QString());
        qputenv("XDG_CONFIG_HOME", configAntes);
    }

    QString NaMesa(const QString &nome) const { return QDir(desktop.path()).filePath(nome); }
    // A port name that the workstation maps to the destination ("arquivo:...", "cups:...").
    QString Porta(const QString &porta, const QString &destino)
    {
        TRegistroWindows().GravarTexto(QStringLiteral("PortasImpressora"),
                                       TRegistroWindows().LerTexto(QStringLiteral("PortasImpressora")) + porta
                                           + QLatin1Char('=') + destino + u'\n');
        return porta;
    }
    static QByteArray Le(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The caption of the wait dialog while it is shown ("Imprimindo
    // Relatório" or "Processando Dados"); empty when none is.
    static QString Aguarde()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TFormAguarde *>(w); a && a->isVisible())
                return a->Caption();
        return QString();
    }
    static bool AguardeAberto() { return !Aguarde().isEmpty(); }
};

// Compares with the golden file of the books; KV_GRAVA_GOLDEN=1 writes it
// instead (for review before it is committed).
inline void ComparaGoldenLivro(const QByteArray &obtido, const QString &nome)
{
    const QString caminho = sourceDir() + QStringLiteral("/fiscal/books/tests/golden/") + nome;
    QFile f(caminho);
    if (qEnvironmentVariableIntValue("KV_GRAVA_GOLDEN") == 1) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome.toStdString();
        f.write(obtido);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    EXPECT_EQ(obtido, f.readAll()) << "golden " << nome.toStdString();
}

} // namespace kv::test
