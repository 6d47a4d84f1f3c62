// The printer choice: registered printers and the print server's queues with
// their ports, the copies, the file output and the refusals.
#include "printing/TFormImpressoras.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// One print server for the file: Qt reads the server's address once per
// process, when it first lists the printers.
kv::test::ServidorImpressao &servidorDoArquivo()
{
    static kv::test::ServidorImpressao servidor;
    return servidor;
}

struct Escolha : kv::test::BancoDeTela {
    kv::test::ServidorImpressao &servidor = servidorDoArquivo();

    Escolha()
    {
        tdb.exec("insert into impressora (impr_id, impr_nome, impr_porta) values "
                 "(1, 'MATRICIAL EXPEDICAO', 'LPT1'), (2, 'kvteste', '/dev/usb/lp0')");
        kv::MostraEscolhaImpressora = &kv::MostraTFormImpressoras;
    }
    ~Escolha() { kv::MostraEscolhaImpressora = {}; }

    static int indice(TFormImpressoras &f, const QString &nome, int desde = 0)
    {
        return f.ComboBox1->Items().indexOf(QStringLiteral("   ") + nome, desde);
    }
};

TEST(EscolhaImpressora, ListsTheRegisteredPrintersAndTheQueuesWithTheirPorts)
{
    Escolha e;
    ASSERT_TRUE(e.servidor.Ativo()) << e.servidor.Erro().toStdString();
    TFormImpressoras f;
    // The registered ones first, by name, then the workstation's.
    const int registrada = Escolha::indice(f, "kvteste");
    const int fila = Escolha::indice(f, "kvteste", registrada + 1);
    ASSERT_EQ(registrada, 0);
    ASSERT_EQ(Escolha::indice(f, "MATRICIAL EXPEDICAO"), 1);
    ASSERT_GT(fila, 1) << f.ComboBox1->Items().join(",").toStdString();
    // A registered printer and a queue of the same name keep their own ports.
    f.ComboBox1->SetItemIndex(registrada);
    f.ComboBox1Change(&f);
    EXPECT_EQ(f.LabelPorta->text(), "/dev/usb/lp0");
    f.ComboBox1->SetItemIndex(fila);
    f.ComboBox1Change(&f);
    EXPECT_EQ(f.LabelPorta->text(), e.servidor.Fila());
    EXPECT_EQ(f.SpinEdit1->minimum(), 1);
    EXPECT_EQ(f.SpinEdit1->maximum(), 999);
    EXPECT_EQ(f.Caption(), "Imprimir");
}

TEST(EscolhaImpressora, ResultOfTheDialog)
{
    Escolha e;
    ASSERT_TRUE(e.servidor.Ativo()) << e.servidor.Erro().toStdString();
    {
        kv::ModalScript script;
        script.with<TFormImpressoras>([&e](TFormImpressoras &f) {
            EXPECT_EQ(f.PanelMensagem->Caption(), "Prepare a impressora");
            f.ComboBox1->SetItemIndex(Escolha::indice(f, "kvteste", 2));
            f.ComboBox1Change(&f);
            f.SpinEdit1->setValue(3);
            f.Button2->Click();
        });
        EXPECT_EQ(EscolheImpressora("", "Prepare a impressora"), QVariant(QVariantList{e.servidor.Fila(), 0, 0, 3}));
    }
    {
        kv::ModalScript script;
        script.with<TFormImpressoras>([](TFormImpressoras &f) {
            f.CheckBox1->SetChecked(true);
            f.Button2->Click();
        });
        EXPECT_EQ(EscolheImpressora("", ""), QVariant(QVariantList{"<Arquivo>", 0, 0, 1}));
    }
    {
        // Nothing chosen: told, and the dialog stays until cancelled.
        kv::ModalScript script;
        script.with<TFormImpressoras>([](TFormImpressoras &f) { f.Button2->Click(); })
            .press("&OK")
            .press("Cancelar");
        EXPECT_TRUE(EscolheImpressora("", "").isNull());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.endsWith("Escolha a impressora."));
    }
    {
        kv::ModalScript script;
        script.press("Cancelar");
        EXPECT_TRUE(EscolheImpressora("", "").isNull());
    }
}

} // namespace
