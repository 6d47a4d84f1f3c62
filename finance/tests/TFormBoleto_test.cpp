// The register of bank-slip configurations: every column kept, the one
// occurrence list of a bank that all its configurations edit, the checks of
// a typed occurrence, the configuration and its occurrences saved together,
// and the file paths chosen for the logo and the web-service files.

#include "finance/receivables/TFormBoleto.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a freshly shown form over a database holding two portfolios, configurations 1 and
// 2 of bank 1, configuration 3 of bank 341, and one occurrence of bank 1.
struct TelaBoleto : ::testing::Test, kv::test::BancoReceber {
    std::unique_ptr<TFormBoleto> form = std::make_unique<TFormBoleto>();

    TelaBoleto()
    {
        // The sequence is set to 3, so the next new configuration gets code 4. The only occurrence
        // row belongs to bank 1, so configurations 1 and 2 list it and configuration 3 lists
        // nothing.
        tdb.exec("insert into carteiras (cart_codigo, cart_descricao) values (1, 'SIMPLES'), (2, 'DESCONTADA');"
                 "insert into boleto (bolcod, boldes, bolcodban, bolrespnome) values (1, 'BB CARTEIRA 17', 1, "
                 "'JOAO'), (2, 'BB CARTEIRA 18', 1, null), (3, 'ITAU', 341, null);"
                 "select setval('seq_boleto', 3);"
                 "insert into boleto_ocorrencia values (1, '06', '17', 'LIQUIDACAO', 'S', 'S', 'BA', 1)");
        // The form is shown and made active, which the focus checks on the occurrence edits depend
        // on.
        kv::test::showActive(form.get());
    }
    void abre(int boleto)
    {
        // Reopens the register query with its first parameter set to the configuration code. The
        // form then shows that configuration and its bank's occurrence list.
        form->QueryCadastro.Close();
        form->QueryCadastro.Params[0].SetAsInteger(boleto);
        form->QueryCadastro.Open();
    }
    // Types the occurrence's edits and presses Enter in "Lanca Caixa?"; the
    // warnings it showed.
    QString ocorrencia(const char *codigo, const char *carteira, const char *descricao, const char *carteiraSistema,
                       const char *baixa, const char *status, const char *lancaCaixa)
    {
        form->EditOcorrencia->SetText(QString::fromUtf8(codigo));
        form->EditCarteira->SetText(QString::fromUtf8(carteira));
        form->EditOcorDescricao->SetText(QString::fromUtf8(descricao));
        form->EditCarteiraSistema->SetText(QString::fromUtf8(carteiraSistema));
        form->EditBaixaDoc->SetText(QString::fromUtf8(baixa));
        form->EditSta->SetText(QString::fromUtf8(status));
        form->EditLancaCaixa->SetText(QString::fromUtf8(lancaCaixa));
        kv::ModalScript script;
        script.press("&OK");
        // The key is passed by reference as a 16-bit code, the way the screen's key handler takes
        // it. Enter in the last edit is what checks and stores the typed occurrence.
        quint16 tecla = VK_RETURN;
        form->EditLancaCaixaKeyDown(form->EditLancaCaixa, tecla, {});
        // Returns the body of the first dialog shown, or an empty string when the occurrence
        // passed its checks silently.
        return script.shown().empty() ? QString() : corpo(script.shown()[0]);
    }
    // Gravar; a refusal it showed, or the error the screen's click raised
    // for the program's handler to show.
    QString grava()
    {
        kv::ModalScript script;
        script.press("&OK");
        // Errors raised by the save button are caught here and their message returned. A refusal
        // shown in a dialog is instead answered with OK and its body returned.
        try {
            form->tbGravar->Click();
        } catch (const Exception &e) {
            return e.Message();
        }
        return script.shown().empty() ? QString() : corpo(script.shown()[0]);
    }
    QString ocorrencias() const
    {
        // One entry per occurrence, ordered by bank then code. The fields are joined by colons in
        // this order: bank, code, portfolio, description, cash posting, write-off, status and
        // system portfolio. For example "1:02:17:ENTRADA CONFIRMADA:N:N:LA:1" means bank 1,
        // occurrence 02, no cash posting, no write-off, status LA and system portfolio 1.
        return noBanco("select string_agg(concat_ws(':', bo_ban_codigo, bo_ocorrencia, trim(bo_carteira), "
                       "bo_descricao, bo_lanc_caixa, bo_baixa, trim(bo_sta), bo_carttavrin), ' | ' order by "
                       "bo_ban_codigo, bo_ocorrencia) from boleto_ocorrencia");
    }
};

// A new configuration is filled with a distinct value in every column of the table except the
// code. Each column is then read back as text, including columns the screen has no control for.
TEST_F(TelaBoleto, EveryColumnIsStoredAndReadBackAlsoThoseTheScreenDoesNotShow)
{
    // A value of each column's type and size, telling the columns apart.
    const auto colunas =
        tdb.scalar("select string_agg(column_name || ':' || data_type || ':' || coalesce(character_maximum_length, 0), "
                   "',' order by ordinal_position) from information_schema.columns where table_name = 'boleto' and "
                   "column_name <> 'bolcod'")
            .split(QLatin1Char(','));
    // The municipality columns take codes the register has.
    tdb.exec("insert into mun (muncod, mundes, munufsigla) select g, 'CIDADE ' || g, 'SP' from generate_series(1, 99) g");
    QStringList esperado;
    form->tbNovo->Click();
    // One counter shared by all columns makes each integer, numeric and date value differ from the
    // others.
    int n = 0;
    for (const QString &c : colunas) {
        const QStringList partes = c.split(QLatin1Char(':'));
        const QString &nome = partes[0];
        QString valor;
        QVariant dado;
        if (partes[1] == QLatin1String("integer")) {
            valor = QString::number(++n);
            dado = n;
        } else if (partes[1] == QLatin1String("numeric")) {
            valor = QStringLiteral("%1.25").arg(++n);
            dado = kv::Decimal::fromString(valor).toVariant();
        } else if (partes[1].startsWith(QLatin1String("timestamp"))) {
            // Taking the counter modulo 28 plus one keeps the day between 1 and 28, so the date is
            // always valid. For example, a counter of 30 gives the 3rd.
            const QDate dia(2026, 3, ++n % 28 + 1);
            valor = dia.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
            dado = QDateTime(dia, QTime(0, 0));
        } else if (partes[1] == QLatin1String("date")) {
            const QDate dia(2026, 4, ++n % 28 + 1);
            valor = dia.toString(Qt::ISODate);
            dado = dia;
        } else {
            // Text columns get their own upper-cased name cut to the column's maximum length from
            // the right, so the value fits the column.
            valor = nome.toUpper().right(partes[2].toInt());
            dado = valor;
        }
        form->QueryCadastro.FieldByName(nome)->SetValue(dado);
        // The expected text is written in the form PostgreSQL gives when casting to text, for
        // example "2026-03-05 00:00:00" for a timestamp.
        esperado << nome + QLatin1Char('=') + valor;
    }
    // An empty result means neither a refusal dialog nor a raised error.
    EXPECT_EQ(grava(), "");
    const QString codigo = form->QueryCadastro.FieldByName(QStringLiteral("bolcod"))->AsString();
    // Matches the sequence the fixture left at 3.
    EXPECT_EQ(codigo, "4");
    // Reads every listed column of the new row back as text, in schema order, to compare it with
    // the expected list.
    const auto lido = [&] {
        QStringList l;
        for (const QString &c : colunas) {
            const QString nome = c.section(QLatin1Char(':'), 0, 0);
            l << nome + QLatin1Char('=')
                     + tdb.scalar(QStringLiteral("select %1::text from boleto where bolcod = %2").arg(nome, codigo));
        }
        return l;
    };
    EXPECT_EQ(lido(), esperado);

    // Altered on the screen, the columns it does not show stay as they were.
    form->tbAlterar->Click();
    form->QueryCadastro.FieldByName(QStringLiteral("boldes"))->SetAsString(QStringLiteral("RENOMEADO"));
    EXPECT_EQ(grava(), "");
    // Only the description entry of the expected list changes; every other column must survive the
    // edit unchanged.
    esperado.replaceInStrings(QRegularExpression(QStringLiteral("^boldes=.*")), QStringLiteral("boldes=RENOMEADO"));
    EXPECT_EQ(lido(), esperado);
}

TEST_F(TelaBoleto, TwoConfigurationsOfOneBankEditOneOccurrenceList)
{
    abre(1);
    form->tbAlterar->Click();
    // An empty result means occurrence 02 passed every check and was queued on configuration 1.
    EXPECT_EQ(ocorrencia("02", "17", "ENTRADA CONFIRMADA", "1", "N", "LA", "N"), "");
    EXPECT_EQ(grava(), "");

    abre(2);
    // Configuration 2 shares bank 1 with configuration 1, so it already lists the fixture's 06 and
    // the 02 just saved.
    EXPECT_EQ(form->QueryBolOcor.RecordCount(), 2);
    form->tbAlterar->Click();
    // An occurrence and portfolio already listed: Alterar loads the row.
    form->EditOcorrencia->SetText(QStringLiteral("06"));
    form->EditCarteira->SetText(QStringLiteral("17"));
    {
        kv::ModalScript script;
        script.press("&Alterar");
        // Leaving the portfolio edit with an existing occurrence and portfolio asks what to do.
        // Answering Alterar loads the stored row into the edits.
        form->EditCarteiraExit(form->EditCarteira);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Registro já existente. O que deseja fazer?");
    }
    EXPECT_EQ(form->EditOcorDescricao->Text(), "LIQUIDACAO");
    EXPECT_EQ(form->EditCarteiraSistemaDes->Text(), "SIMPLES");
    // The write-off, status and cash-posting edits concatenated: S, BA and S.
    EXPECT_EQ(form->EditBaixaDoc->Text() + form->EditSta->Text() + form->EditLancaCaixa->Text(), "SBAS");
    // The same row is retyped with a new description and system portfolio 2. This updates the
    // shared row and does not add another.
    EXPECT_EQ(ocorrencia("06", "17", "LIQUIDACAO NORMAL", "2", "S", "BA", "S"), "");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(ocorrencias(), "1:02:17:ENTRADA CONFIRMADA:N:N:LA:1 | 1:06:17:LIQUIDACAO NORMAL:S:S:BA:2");

    // Seen from the first configuration; another bank has its own list.
    abre(1);
    ASSERT_TRUE(form->QueryBolOcor.Locate(QStringLiteral("bo_ocorrencia"), QStringLiteral("06")));
    // Seen from configuration 1, occurrence 06 now shows portfolio 2's description, so both
    // configurations edit the same row.
    EXPECT_EQ(form->QueryBolOcor.FieldByName(QStringLiteral("cart_descricao"))->AsString(), "DESCONTADA");
    abre(3);
    // Bank 341 has no occurrences, so configuration 3's list is empty.
    EXPECT_TRUE(form->QueryBolOcor.IsEmpty());
}

TEST_F(TelaBoleto, ATypedOccurrenceIsCheckedBeforeItIsStored)
{
    abre(1);
    form->tbAlterar->Click();
    const struct {
        const char *codigo, *carteira, *descricao, *sistema, *baixa, *status, *lanca;
        const char *aviso;
        // Pointer to the edit member that must hold the focus after the warning.
        TEdit *TFormBoleto::*foco;
    } casos[] = {
        {"", "17", "X", "1", "N", "LA", "N", "Informe a Ocorrencia.", &TFormBoleto::EditOcorrencia},
        {"09", "", "X", "1", "N", "LA", "N", "Informe a Carteira da Ocorrência.", &TFormBoleto::EditCarteira},
        {"09", "17", "", "1", "N", "LA", "N", "Informe a Descrição da Ocorrência.", &TFormBoleto::EditOcorDescricao},
        {"09", "17", "X", "", "N", "LA", "N",
         "Informe a Carteira interna do sistema Kelvora que será aplicada ao documento.",
         &TFormBoleto::EditCarteiraSistema},
        {"09", "17", "X", "1", "T", "LA", "N", "Informe se essa Ocorrência Baixa o documento S/N.",
         &TFormBoleto::EditBaixaDoc},
        {"09", "17", "X", "1", "N", "", "N",
         "Informe o Status futuro do documento quando atingido por essa Ocorrência.", &TFormBoleto::EditSta},
        {"09", "17", "X", "1", "N", "LA", "Q", "Informe se essa Ocorrência Lança no caixa S/N.",
         &TFormBoleto::EditLancaCaixa},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.aviso);
        // Each case leaves one edit blank or invalid: an empty text, or a write-off or
        // cash-posting answer other than S or N. The matching warning must be the one shown.
        EXPECT_EQ(ocorrencia(c.codigo, c.carteira, c.descricao, c.sistema, c.baixa, c.status, c.lanca),
                  QString::fromUtf8(c.aviso));
        EXPECT_TRUE(((*form).*c.foco)->hasFocus());
        // The list still holds only the fixture row, so a refused occurrence is never added.
        EXPECT_EQ(form->QueryBolOcor.RecordCount(), 1);
    }
    // One that writes the document off is stored as 'BA', whatever the
    // typed status; the edits are cleared for the next.
    EXPECT_EQ(ocorrencia("09", "17", "BAIXA POR DECURSO", "1", "S", "LA", "N"), "");
    EXPECT_EQ(form->EditOcorrencia->Text(), "");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(ocorrencias(), "1:06:17:LIQUIDACAO:S:S:BA:1 | 1:09:17:BAIXA POR DECURSO:N:S:BA:1");
}

TEST_F(TelaBoleto, TheConfigurationAndItsOccurrencesAreSavedTogether)
{
    // The trigger makes every insert of an occurrence fail, so the save raises the database error.
    tdb.exec("create function f_recusa_ocorrencia() returns trigger language plpgsql as $$ begin "
             "raise exception 'ocorrencia recusada'; end $$; create trigger recusa_ocorrencia before insert on "
             "boleto_ocorrencia for each row execute function f_recusa_ocorrencia()");
    abre(1);
    form->tbAlterar->Click();
    form->QueryCadastro.FieldByName(QStringLiteral("boldes"))->SetAsString(QStringLiteral("BB NOVO NOME"));
    EXPECT_EQ(ocorrencia("02", "17", "ENTRADA CONFIRMADA", "1", "N", "LA", "N"), "");
    EXPECT_TRUE(grava().contains(QLatin1String("ocorrencia recusada")));
    // The description typed in the same save was not kept either: the configuration and its
    // occurrences are written together or not at all.
    EXPECT_EQ(noBanco("select boldes from boleto where bolcod = 1"), "BB CARTEIRA 17");
    EXPECT_EQ(ocorrencias(), "1:06:17:LIQUIDACAO:S:S:BA:1");

    // Saved again once the database takes it: both.
    tdb.exec("drop trigger recusa_ocorrencia on boleto_ocorrencia");
    // The form still holds the typed occurrence 02, so a plain save after Alterar writes it along
    // with the new description.
    form->tbAlterar->Click();
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco("select boldes from boleto where bolcod = 1"), "BB NOVO NOME");
    EXPECT_EQ(ocorrencias(), "1:02:17:ENTRADA CONFIRMADA:N:N:LA:1 | 1:06:17:LIQUIDACAO:S:S:BA:1");

    // A new configuration's occurrences take its bank.
    form->tbNovo->Click();
    form->QueryCadastro.FieldByName(QStringLiteral("boldes"))->SetAsString(QStringLiteral("SANTANDER"));
    // The status is left empty with write-off S, which passes, unlike the empty status with N
    // above. The bank is set only after the occurrence is typed.
    EXPECT_EQ(ocorrencia("06", "01", "LIQUIDACAO", "1", "S", "", "S"), "");
    form->QueryCadastro.FieldByName(QStringLiteral("bolcodban"))->SetAsInteger(33);
    EXPECT_EQ(grava(), "");
    // The occurrence is stored under bank 33, the value the configuration held when saved.
    EXPECT_EQ(noBanco("select string_agg(bo_ocorrencia || '/' || trim(bo_carteira), ' ') from boleto_ocorrencia "
                      "where bo_ban_codigo = 33"),
              "06/01");
}

TEST_F(TelaBoleto, TheLogoAndTheWebServiceFilesKeepTheChosenPath)
{
    QTemporaryDir pasta;
    abre(1);
    form->tbAlterar->Click();
    const struct {
        TSpeedButton *botao;
        const char *coluna, *arquivo;
    } casos[] = {
        {form->bbLogo, "bol_arq_logo", "Logo Empresa.bmp"},
        {form->bbCertificado, "boldircertificadoapi", "Certificado.pem"},
        {form->bbChavePrivada, "boldirchaveprivadaapi", "chave.key"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.coluna);
        const QString caminho = QDir(pasta.path()).filePath(QString::fromUtf8(c.arquivo));
        // The file is created so the dialog selects an existing file.
        QFile(caminho).open(QIODevice::WriteOnly);
        kv::ModalScript script;
        // The dialog is pointed at the file's folder, the file is selected, and the dialog is
        // accepted as if the user chose it.
        script.call([&caminho](QDialog &d) {
            auto &dialogo = static_cast<QFileDialog &>(d);
            dialogo.setDirectory(QFileInfo(caminho).path());
            dialogo.selectFile(caminho);
            d.done(QDialog::Accepted);
        });
        c.botao->Click();
        // The field bound to the button receives the full path of the chosen file.
        EXPECT_EQ(form->QueryCadastro.FieldByName(QString::fromLatin1(c.coluna))->AsString(), caminho);
    }
    EXPECT_EQ(grava(), "");
    // The logo path survives the save; the path keeps the space in the file name unchanged.
    EXPECT_EQ(noBanco("select bol_arq_logo from boleto where bolcod = 1"),
              QDir(pasta.path()).filePath(QStringLiteral("Logo Empresa.bmp")));
}

} // namespace
