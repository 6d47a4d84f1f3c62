/*
 * Test fixture: each test gets a fresh temporary program folder and a clock that reads the
 * fixture's `agora`, so moving `agora` moves the printer's time. Helpers turn a thrown error or a
 * file's contents into text that tests can compare.
 */
#pragma once
// Fixture of the software printer's tests: the component in a program folder
// of its own, with a clock the test moves.

#include "core/PastaPrograma.h"
#include "ecf/base/TextoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kv::test {

// Only std::exception is caught. The thrown error becomes its printer message; a call that
// finishes gives "<nenhum erro>".
inline QString mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QStringLiteral("<nenhum erro>");
}

// A file that cannot be opened reads as "<sem arquivo>", so a missing state file compares as
// ordinary text.
inline QString lerArquivo(const QString &nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<sem arquivo>");
    return QString::fromUtf8(f.readAll());
}

class VirtualFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        kv::DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
        agora = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        // The lambda reads `agora` on every call, so a later change to `agora` takes effect at
        // once.
        driver().Agora = [this] { return agora; };
    }
    void TearDown() override { kv::DefinePastaPrograma(QString()); }

    TRURoECFVirtualClass &driver() { return *componente.ECFVirtualClass(); }
    QString arquivo() const { return pasta.path() + QStringLiteral("/ruroecf001.ini"); }
    void ativa()
    {
        // Clears the driver's memory before activating, so activation starts from an empty state.
        driver().Zera();
        driver().Ativar();
    }
    void venda(const QString &aliquota, const char *qtd, const char *preco)
    {
        // Sells one item with code "1" and no item discount or surcharge; quantity and price are
        // parsed from the given text.
        driver().VendeItem(QStringLiteral("1"), QStringLiteral("PRODUTO"), aliquota, kv::Decimal::fromString(QString::fromLatin1(qtd)),
                           kv::Decimal::fromString(QString::fromLatin1(preco)), kv::Decimal(), QStringLiteral("UN"),
                           QStringLiteral("%"), QStringLiteral("D"), 0);
    }

    QTemporaryDir pasta;
    QDateTime agora;
    TRURoECFVirtual componente;
};

} // namespace kv::test
