// The driver, supervisor and promoter registers over the sales data
// module's role rows and the shared partner row: the save of both through
// the partner save, each role's rules and delete probes, and the driver
// list with its print.

#include "registers/tests/ApoioPessoal.h"

#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TFormMot.h"
#include "registers/TFormProm.h"
#include "registers/TFormSup.h"
#include "tests/support/ImpressaoRave.h"

namespace {

// Fixture and tests drive the driver, supervisor and promoter forms, each editing a role row in
// the sales module together with the partner row in the shared module. The fixture seeds seven
// partners, three drivers with different categories, situations and block flags, three supervisors
// and one promoter. It sets the partner sequence to 700, so a new partner's base number is 701.
// carrega reloads a form's role query on a partner code, and par reaches the shared partner
// fields; tests set those, click toolbar buttons and check the result with SQL.
struct Papeis : kv::test::BancoPessoal {
    Papeis()
    {
        tdb.exec(R"(insert into cr (crcod, crdes) values (1, 'LEVES'), (2, 'PESADOS');
            insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parsit) values
                (200, 'ALVARO', 'ALVARO', '52998224725', 3550308, 'A'),
                (201, 'BENTO', 'BENTO', '*', 3550308, 'I'), (202, 'CAIO', 'CAIO', '*', 3550308, 'A'),
                (300, 'SERGIO', 'SERGIO', '*', 3550308, 'A'), (301, 'SILVIO', 'SILVIO', '*', 3550308, 'A'),
                (302, 'SAULO', 'SAULO', '*', 3550308, 'A'), (400, 'PEDRO', 'PEDRO', '*', 3550308, 'A');
            insert into mot (motparcod, motcrcod, motcnhcat, motbloqauto) values (200, 1, 'D', 'S'), (201, 2, 'E', 'N'),
                (202, null, 'B', 'N');
            insert into supervisor (supparcod, supcrcod) values (300, 1), (301, 1), (302, 1);
            insert into prom (promparcod, promcrcod) values (400, 1);
            select setval('seq_par', 700);)");
    }

    template <class T>
    T *abre(const char *classe, T *&variavel)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        kv::test::showActive(variavel);
        return variavel;
    }
    // Reloads the role dataset of any role form on one partner code, bound to its first parameter.
    static void carrega(kv::FormCadastroPapel *f, int codigo)
    {
        auto *q = static_cast<TQuery *>(f->Papel()->DataSet());
        q->Close();
        q->Params[0].SetAsInteger(codigo);
        q->Open();
    }
    // Fields of the shared partner query, which the role forms edit alongside their own role row.
    TField *par(const char *c) { return compartilhados.QueryPar.FieldByName(QString::fromLatin1(c)); }
    QString naBase(const QString &sql) const { return noBanco(sql); }
};

TEST_F(Papeis, NewDriverIsSavedWithItsRoleRowInOneSave)
{
    TFormMot *f = abre("TFormMot", FormMot);
    f->tbNovo->Click();
    // The CPF is typed with punctuation and expected stored as digits only; nickname and situation
    // are not set here, and the save is expected to fill them as DANIEL and A.
    par("parcnpjcpf")->SetAsString("111.444.777-35");
    par("pardes")->SetAsString("DANIEL");
    par("parmuncod")->SetAsInteger(3550308);
    vendas.QueryMot.FieldByName("motcrcod")->SetAsInteger(2);
    vendas.QueryMot.FieldByName("motcnhcat")->SetAsString("C");
    EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
    // 701 is the partner sequence's next value after the fixture's 700, and the stored code is
    // what CodigoComDV derives from it.
    const QString codigo = QString::number(CodigoComDV(701));
    EXPECT_EQ(naBase("select parcnpjcpf || ' ' || parfan || ' ' || parsit || ' ' || motcrcod || motcnhcat from par "
                     "join mot on motparcod = parcod where parcod = " + codigo),
              "11144477735 DANIEL A 2C");
    EXPECT_EQ(vendas.QueryMot.State(), dsBrowse);
    // The category description follows the saved code 2, and the panel shows the code padded to
    // eight digits.
    EXPECT_EQ(f->EditCRDes->Text(), "PESADOS");
    EXPECT_EQ(f->PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(codigo.toInt(), 8, 10, QLatin1Char('0')));
}

TEST_F(Papeis, ChangingOnlyADriversSituationSavesIt)
{
    TFormMot *f = abre("TFormMot", FormMot);
    carrega(f, 200);
    // Driver 200 is active and shown as index 0. The situation group is disabled while browsing
    // and enabled by Alterar, and index 1 alone is saved as I.
    EXPECT_EQ(f->RGSituacao->ItemIndex(), 0);
    EXPECT_FALSE(f->RGSituacao->isEnabled());
    f->tbAlterar->Click();
    EXPECT_TRUE(f->RGSituacao->isEnabled());
    f->RGSituacao->SetItemIndex(1);
    EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(naBase("select parsit from par where parcod = 200"), "I");
    EXPECT_EQ(f->RGSituacao->ItemIndex(), 1);
}

TEST_F(Papeis, ADriversAutomaticBlockIsClearedOnlyWithTheSpecialRight)
{
    // The first pass runs without the special right and the second with it. The form is deleted at
    // the end of each pass, so the second pass opens a new one after the right is inserted.
    for (const bool direito : {false, true}) {
        SCOPED_TRACE(direito ? "with the right" : "without it");
        if (direito)
            tdb.exec("insert into privesp values (101, 'DESBLOQUEAR_MOT_EFET_PENDENTE')");
        TFormMot *f = abre("TFormMot", FormMot);
        carrega(f, 200);
        f->tbAlterar->Click();
        // The block checkbox is enabled only with the right. The click then clears driver 200's S
        // to N, and without the right the stored S stays.
        EXPECT_EQ(f->dbCBBloqAuto->isEnabled(), direito);
        f->dbCBBloqAuto->click();
        EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
        EXPECT_EQ(naBase("select motbloqauto from mot where motparcod = 200"), direito ? "N" : "S");
        delete f;
    }
}

TEST_F(Papeis, SupervisorDeleteProbesIgnoreDeletedOrdersButNotRepresentatives)
{
    // Supervisor 300 is named by a representative and a deleted order. 302 is named by a deleted
    // order, a deleted invoice and a live one, and 301 only by an open order.
    tdb.exec(R"(insert into rca (rcaparcod, rcasupparcod) values (500, 300);
        insert into pv (pvempparcod, pvcod, pvsupparcod, pvsta) values (10, 1, 300, 'EX'), (10, 2, 301, 'AB'),
            (10, 3, 302, 'EX');
        insert into nf (nfcod, nfempparcod, nfnum, nfparcod, nfserie, nfsupparcod, nfsta) values
            (1, 10, 1, 5, '1', 300, 'EX'), (2, 10, 2, 5, '1', 302, 'EX'), (3, 10, 3, 5, '1', 302, 'NO');)");
    const struct {
        int supervisor;
        const char *recusa; // null: deleted
    } casos[] = {
        {300, "Exclusão Rejeitada. Supervisor está sendo usado em R.C.A.!"},
        {302, "Exclusão Rejeitada. Supervisor está sendo usado em Notas Fiscais!"},
        {301, "Exclusão Rejeitada. Supervisor está sendo usado em Pedido de Venda!"},
    };
    TFormSup *f = abre("TFormSup", FormSup);
    // Each refusal must name the live use, not a deleted order or invoice, and the supervisor row
    // must remain after it.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.supervisor);
        carrega(f, c.supervisor);
        EXPECT_EQ(mensagens([&] { f->tbExcluir->Click(); }, {"OK"}), QStringList{QString::fromUtf8(c.recusa)});
        EXPECT_EQ(naBase(QStringLiteral("select count(*) from supervisor where supparcod = %1").arg(c.supervisor)), "1");
    }
    // Referenced only by deleted orders and invoices it goes; the partner
    // stays.
    tdb.exec("delete from rca; delete from nf where nfcod = 3");
    for (const int supervisor : {300, 302}) {
        carrega(f, supervisor);
        const QStringList vistas = mensagens([&] { f->tbExcluir->Click(); }, {"&Sim"});
        // Only the confirmation is shown and no refusal follows it.
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_TRUE(vistas[0].startsWith("tem certeza que deseja excluir o Representante Comercial de Venda"));
    }
    EXPECT_EQ(naBase("select string_agg(supparcod::text, ' ') from supervisor"), "301");
    // Deleting the role leaves both partner rows in par.
    EXPECT_EQ(naBase("select count(*) from par where parcod in (300, 302)"), "2");
}

TEST_F(Papeis, ASupervisorsNicknameIsItsNameAndItsRGIsRequired)
{
    TFormSup *f = abre("TFormSup", FormSup);
    f->tbNovo->Click();
    par("parcnpjcpf")->SetAsString("111.444.777-35");
    par("pardes")->SetAsString("SANDRO");
    // The typed nickname SANDRINHO is expected to be replaced by the name when saved.
    par("parfan")->SetAsString("SANDRINHO");
    par("parmuncod")->SetAsInteger(3550308);
    vendas.QuerySupervisor.FieldByName("supcrcod")->SetAsInteger(2);
    // The save is refused until parrg is filled; that field alone is set before the second save
    // passes.
    EXPECT_EQ(mensagens([&] { f->tbGravar->Click(); }, {"OK"}),
              QStringList{"É obrigatório o preenchimento do campo \"parrg\""});
    par("parrg")->SetAsString("998877");
    EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
    const QString codigo = QString::number(CodigoComDV(701));
    // Both names of the supervisor's code hold it.
    EXPECT_EQ(naBase("select parfan || ' ' || supparcod || ' ' || sup_parcod || ' ' || supcrcod from par join "
                     "supervisor on supparcod = parcod where parcod = " + codigo),
              "SANDRO " + codigo + ' ' + codigo + " 2");
    // Category 2 and municipality 3550308 descriptions are shown after the save.
    EXPECT_EQ(f->EditCRDes->Text(), "PESADOS");
    EXPECT_EQ(f->EditMunDes->Text(), "SAO PAULO");

    // Every save, an alteration too.
    f->tbAlterar->Click();
    // On alteration the new nickname is again replaced by the name SANDRO.
    par("parfan")->SetAsString("OUTRO APELIDO");
    f->tbGravar->Click();
    EXPECT_EQ(naBase("select parfan from par where parcod = " + codigo), "SANDRO");
}

TEST_F(Papeis, APromoterThatACustomerNamesIsNotDeleted)
{
    // Customer 600 names promoter 400 and blocks its deletion; once that row is gone, the
    // confirmation deletes the role row.
    tdb.exec("insert into cli (cliparcod, clipromparcod) values (600, 400)");
    TFormProm *f = abre("TFormProm", FormProm);
    carrega(f, 400);
    // Category 1 is LEVES and is shown when the promoter is loaded.
    EXPECT_EQ(f->EditCRDes->Text(), "LEVES");
    EXPECT_EQ(mensagens([&] { f->tbExcluir->Click(); }, {"OK"}),
              QStringList{"Exclusão Rejeitada. Promotor está sendo usado em Clientes!"});
    tdb.exec("delete from cli");
    mensagens([&] { f->tbExcluir->Click(); }, {"&Sim"});
    EXPECT_EQ(naBase("select count(*) from prom"), "0");
}

TEST_F(Papeis, DriverListFiltersByCategoryAndSituationAndPrintsItsRows)
{
    TFormMot *f = abre("TFormMot", FormMot);
    // Empty category text means any category. Situation index 0 means any, 1 active and 2
    // inactive, as the fixture's drivers show: 200 active in category 1, 201 inactive in 2, 202
    // active with none.
    const struct {
        const char *categoria;
        int situacao;
        const char *esperado;
    } casos[] = {
        // A driver without a category is listed with the others.
        {"", 0, "200 201 202"},
        {"1", 0, "200"},
        {"", 1, "200 202"},
        {"", 2, "201"},
        {"1", 2, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.categoria) + "/" + std::to_string(c.situacao));
        f->EditMotCat->SetText(c.categoria);
        f->ComboSitPar->SetItemIndex(c.situacao);
        f->bbSelecionar->Click();
        QStringList codigos;
        for (f->QRelMot.First(); !f->QRelMot.Eof(); f->QRelMot.Next())
            codigos << f->QRelMot.FieldByName("motparcod")->AsString();
        EXPECT_EQ(codigos.join(' '), c.esperado);
        // The panel shows the row count of the list as selected.
        EXPECT_EQ(f->PanelQtde->Caption(), "Qtde Total: " + QString::number(codigos.size()));
    }
    // The last case leaves the list empty, so printing is refused.
    EXPECT_EQ(mensagens([&] { f->bbImprimir->Click(); }, {"OK"}), QStringList{"Nao há o que ser Impresso"});

    // The report prints the list as it stands, with the place and date and
    // the count.
    kv::test::ImpressaoRave impressao;
    // Reselects all three drivers before printing, so the report's two values are the date line
    // and the count 3.
    f->EditMotCat->SetText("");
    f->ComboSitPar->SetItemIndex(0);
    f->bbSelecionar->Click();
    f->bbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &relatorio = impressao.impressoes[0];
    EXPECT_EQ(relatorio.arquivo, "RelMotSintetico.RAV");
    EXPECT_EQ(relatorio.nomes, (QStringList{"Data", "Qtde"}));
    EXPECT_TRUE(relatorio.valores.value(0).startsWith("SAO PAULO, ")) << relatorio.valores.value(0).toStdString();
    EXPECT_EQ(relatorio.valores.value(1), "3");
    // None of the title, date line, driver names, the first CPF, category descriptions or the
    // count label may be missing from the printed text.
    EXPECT_EQ(impressao.Faltam({"Relação de Motoristas", relatorio.valores.value(0), "ALVARO", "52998224725", "LEVES",
                                "BENTO", "PESADOS", "CAIO", "Qtde de Motoristas:"}),
              QStringList{});
}

} // namespace
