#pragma once
// What the tests of the plain registers share: a form that has only the code
// panel, standing for the driving form of a data module's dataset, and the
// deletion of one row through a register's Excluir.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/FormCadastroPlano.h"

#include <gtest/gtest.h>

namespace kv::test {

struct FormComPainel : TForm {
    TPanel *PanelCodigo = new TPanel(this);
    FormComPainel() { PanelCodigo->SetName(QStringLiteral("PanelCodigo")); }
};

// A deletion case: the row `codigo` of the table; the message the deletion
// shows (none: Excluir does nothing at all) and whether the row goes; or,
// with `recusa`, the question answered Yes and then the database's refusal
// (a row of another company still names the row), the row staying.
struct CasoExclusao {
    const char *classe, *tabela, *chave;
    int codigo;
    const char *mensagem;
    bool apagado;
    const char *recusa = nullptr;
};

// Loads the row on the open form, presses Excluir answering Yes to a
// confirmation (OK to a refusal) and checks what was shown and stored.
inline void ConfereExclusao(const BancoConectado &banco, FormCadastroPlano *form, const CasoExclusao &c)
{
    ASSERT_NE(form, nullptr);
    showActive(form);
    auto *ds = static_cast<TQuery *>(form->Fonte()->DataSet());
    ds->Close();
    ds->Params[0].SetAsInteger(c.codigo);
    ds->Open();
    EXPECT_EQ(form->PanelCodigo->Caption().trimmed().left(9), QStringLiteral("Código =>"));
    {
        ModalScript script;
        const QString mensagem = QString::fromUtf8(c.mensagem);
        if (!mensagem.isEmpty())
            script.press(c.apagado || c.recusa ? "&Sim" : "OK");
        if (c.recusa)
            script.press("OK");
        form->tbExcluir->Click();
        EXPECT_EQ(script.shown().size(), mensagem.isEmpty() ? 0u : c.recusa ? 2u : 1u);
        if (!mensagem.isEmpty()) {
            EXPECT_TRUE(script.shown().front().text.contains(mensagem)) << script.shown().front().text.toStdString();
        }
        if (c.recusa) {
            EXPECT_TRUE(script.last().text.contains(QString::fromUtf8(c.recusa))) << script.last().text.toStdString();
        }
    }
    EXPECT_EQ(banco.noBanco(QStringLiteral("select count(*) from %1 where %2 = %3")
                                .arg(QLatin1String(c.tabela), QLatin1String(c.chave))
                                .arg(c.codigo)),
              c.apagado && !c.recusa ? "0" : "1");
}

} // namespace kv::test
