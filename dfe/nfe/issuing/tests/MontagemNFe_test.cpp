/*
 * Tests for assembling electronic notes from marked invoice rows: the selection check, the freight
 * mode, the payment form, the recipient, references to returned invoices, additional information,
 * the carrier, keeping invoices apart, and the numeric code kept for each access key. Most tests
 * use the MontagemNFeBase fixture. They change rows through tdb.exec, mark invoices through
 * abreLista on the shared member lista, and build through MontaNotas or montaMarcada. They then
 * read notes through nota and check validation through errosDaNota. In loops, lista is closed
 * before each abreLista so that it can be opened again with the next marks.
 */
#include "dfe/nfe/issuing/TDMNFe.h"

#include "ApoioMontagem.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/issuing/TDMNFeMontagem.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

using namespace emissaoteste;

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name.
class MontagemNFeTest : public MontagemNFeBase
{
};

// Each case gets a fresh module and an event recorder, so the message count checked below holds
// only that case's messages.
TEST_F(MontagemNFeTest, SelectionCheckGivesTheCodeOfTheFirstProblem)
{
    // marcadas is the text of marked rows given to abreLista, inscricao goes with it into the
    // list, and emissao and justificativa are passed straight to ValidaSelecao.
    struct Caso {
        const char *nome;
        const char *marcadas;
        const char *inscricao;
        int emissao;
        const char *justificativa;
        int codigo; // 0: accepted
    };
    // Each case fails at most one check. The two DPEC cases mark the boundary: with emission type
    // 3, a justification of 14 characters is refused and one of 15 is accepted. Emission type 1 is
    // refused even with a long justification.
    const Caso casos[] = {
        {"nothing marked", "0", "ISENTO", 0, "", cmSelecioneNotas},
        {"registration that does not fit the state", "1", "123", 0, "", cmInscricaoInvalidaUF},
        {"plain contingency", "1", "ISENTO", 1, "justificativa longa o bastante", cmTiposEmissaoDisponiveis},
        {"DPEC with 14 characters", "1", "ISENTO", 3, "12345678901234", cmJustificativaContingencia},
        {"DPEC with 15 characters", "1", "ISENTO", 3, "123456789012345", 0},
        {"normal", "1", "ISENTO", 0, "", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Eventos eventos;
        ObservadorGravador observador(eventos);
        TDMNFe dm;
        dm.DefineObservador(&observador);
        lista.Close();
        abreLista(QString::fromLatin1(c.marcadas), QString::fromLatin1(c.inscricao));
        // The script answers the message box with OK only when a refusal is expected; an accepted
        // case must show no dialog at all.
        kv::ModalScript script;
        if (c.codigo)
            script.press("&OK");
        // The result must be true exactly when the case expects no message code.
        EXPECT_EQ(dm.ValidaSelecao(&lista, c.emissao, QString::fromLatin1(c.justificativa)), c.codigo == 0);
        const QStringList mensagens = eventos.filter(QStringLiteral("Mensagem"));
        if (c.codigo) {
            ASSERT_EQ(mensagens.size(), 1);
            // The recorded text starts with the expected code followed by " 4: "; only that prefix
            // is compared here.
            EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Mensagem %1 4: ").arg(c.codigo))) << mensagens[0].toStdString();
        } else {
            EXPECT_TRUE(mensagens.isEmpty());
        }
        // The caller's list is given back whole.
        EXPECT_FALSE(lista.Filtered());
        // Besides not being filtered, the list must have its controls enabled again after the
        // check.
        EXPECT_FALSE(lista.ControlsDisabled());
    }
    // Repeats the nothing-marked case outside the loop to compare the whole recorded message,
    // including the CR LF before its text.
    Eventos eventos;
    ObservadorGravador observador(eventos);
    TDMNFe dm;
    dm.DefineObservador(&observador);
    lista.Close();
    abreLista(QStringLiteral("0"));
    kv::ModalScript script;
    script.press("&OK");
    dm.ValidaSelecao(&lista, 0, QString());
    EXPECT_EQ(eventos.filter(QStringLiteral("Mensagem")),
              QStringList{QStringLiteral("Mensagem 9 4: \r\nSelecione a(s) NF(s).")});
}

// Six stored codes map onto four freight modes: letters and digits both reach the emitter's and
// the recipient's account, and only digits reach third parties and no freight.
TEST_F(MontagemNFeTest, TheFreightModeIsReadInEachCodingTheInvoiceWritersStore)
{
    // The letters of the sales and import invoices, the note's own codes of
    // the invoice maintenance and of the returns to suppliers.
    const struct {
        const char *codigo;
        TdfModalidadeFrete modo;
    } casos[] = {{"C", mfContaEmitente},     {"0", mfContaEmitente},  {"F", mfContaDestinatario},
                 {"1", mfContaDestinatario}, {"2", mfContaTerceiros}, {"9", mfSemFrete}};
    for (const auto &c : casos) {
        // The code is written before montaMarcada, so each build reads the value of its own case.
        tdb.exec(QStringLiteral("update nf set nftipofrete = '%1' where nfcod = 1").arg(QLatin1String(c.codigo)));
        auto dm = montaMarcada();
        ASSERT_EQ(dm->RURoNFe1.NotasFiscais().Count(), 1) << c.codigo;
        EXPECT_EQ(nota(*dm).transp.modFrete, c.modo) << c.codigo;
    }
}

// A full build of invoice 1 through the signing module, checking identification, emitter,
// recipient, totals, transport, bill and payment on the one resulting note.
TEST_F(MontagemNFeTest, OneInvoiceOfThreeItemsMakesOneSignedNoteThatTheSchemaAccepts)
{
    auto modulo = moduloAssinante();
    TDMNFe &dm = *modulo;

    abreLista(QStringLiteral("1"));
    // Every build in this file passes the same trailing arguments: zero, false, an empty date-time
    // and an empty string.
    dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
    ASSERT_EQ(dm.RURoNFe1.NotasFiscais().Count(), 1);
    EXPECT_EQ(dm.NfcodDaNota(0), 1);
    TNFe &n = nota(dm);
    EXPECT_EQ(n.det.Count(), 3);
    EXPECT_EQ(n.ide.nNF, 501);
    // The key's code is the invoice's own, kept with it, never its number.
    EXPECT_TRUE(kv::codigoNumericoAceito(n.ide.cNF, 501)) << n.ide.cNF;
    EXPECT_EQ(tdb.scalar("select nfcnf from nf where nfcod = 1"), QString::number(n.ide.cNF));
    EXPECT_EQ(n.ide.indPag, ipOutras);
    EXPECT_EQ(n.ide.tpImp, tiRetrato);
    EXPECT_EQ(n.ide.finNFe, fnNormal);
    EXPECT_EQ(n.ide.procEmi, pe0);
    EXPECT_EQ(n.ide.cUF, 35);
    EXPECT_EQ(n.ide.cMunFG, 3550308);
    EXPECT_EQ(n.ide.NFref.Count(), 0);
    EXPECT_EQ(n.emit_.xNome, "Kelvora Distribuicao Ltda");
    EXPECT_EQ(n.emit_.IE, "110042490114");
    EXPECT_EQ(n.emit_.enderEmit.CEP, 1001000);
    EXPECT_EQ(n.emit_.enderEmit.fone, "1133334444");
    EXPECT_EQ(n.emit_.CRT, crtRegimeNormal);
    // Production: the invoice's own recipient, at its delivery town.
    EXPECT_EQ(n.dest.CNPJCPF, "33000167000101");
    EXPECT_EQ(n.dest.xNome, "Cliente Unico Ltda");
    EXPECT_EQ(n.dest.enderDest.xMun, "Campinas");
    EXPECT_EQ(n.dest.enderDest.cMun, 3509502);
    // Totals are the items' sums; the invoice's weights and volume count
    // are carried once, not once per item.
    EXPECT_EQ(n.total.ICMSTot.vProd, nfeteste::d("60"));
    EXPECT_EQ(n.total.ICMSTot.vICMS, nfeteste::d("10.8"));
    EXPECT_EQ(n.total.ICMSTot.vNF, nfeteste::d("60"));
    ASSERT_EQ(n.transp.vol.Count(), 1);
    // Four volumes and the two weights come from the invoice itself, even though the note has
    // three items.
    EXPECT_EQ(n.transp.vol[0]->qVol, 4);
    EXPECT_EQ(n.transp.vol[0]->pesoB, nfeteste::d("12.5"));
    EXPECT_EQ(n.transp.vol[0]->pesoL, nfeteste::d("11"));
    // A carrier with a tax number: carrier and vehicle.
    EXPECT_EQ(n.transp.modFrete, mfContaEmitente);
    EXPECT_EQ(n.transp.transporta.xNome, "Transportes Rapidos Ltda");
    EXPECT_EQ(n.transp.veicTransp.placa, "ABC1D23");
    // The receivable's instalments, under the invoice's number.
    ASSERT_EQ(n.cobr.dup.Count(), 2);
    // Each instalment number is the invoice number, a slash and the instalment's position, here
    // 501/1.
    EXPECT_EQ(n.cobr.dup[0]->nDup, "501/1");
    EXPECT_EQ(n.cobr.fat.nFat, "501");
    EXPECT_EQ(n.cobr.fat.vOrig, nfeteste::d("60"));
    // Paid by the invoice's bank slip, the whole note.
    ASSERT_EQ(n.pag.Count(), 1);
    // "15" is the code that the payment table below gives to BOLETO.
    EXPECT_EQ(FormaPagamentoToStr(n.pag[0]->tPag), "15");
    EXPECT_EQ(n.pag[0]->vPag, nfeteste::d("60"));

    // An empty error list is how each test checks that the signed note passed validation.
    EXPECT_EQ(errosDaNota(dm), QStringList());
}

// What the note's one payment is for each kind of collection type.
TEST(PagamentoNFe, KindOfTheCollectionTypeGivesThePaymentForm)
{
    // tipo is the collection type's kind, and descricao is its description. The other three fields
    // are the expected payment code, value and free text.
    struct Caso {
        const char *tipo;
        const char *descricao;
        const char *tPag;
        const char *vPag;
        const char *xPag;
    };
    // " pix " still gives 17, so the kind is matched regardless of surrounding spaces and letter
    // case. The three unpaid kinds give 90 with a value of zero. Any other kind, including an
    // empty one, gives 99 with xPag taken from the description, or "OUTROS" when the description
    // is empty too.
    const Caso casos[] = {
        {"DINHEIRO", "DINHEIRO", "01", "75.3", ""},
        {"CHEQUE", "CHEQUE", "02", "75.3", ""},
        {"CARTAO_CREDITO", "VISA", "03", "75.3", ""},
        {"CARTAO_DEBITO", "ELO", "04", "75.3", ""},
        {"BOLETO", "BOLETO", "15", "75.3", ""},
        {"DEPOSITO_EM_CONTA", "DEPOSITO", "16", "75.3", ""},
        {"PIX", "PIX", "17", "75.3", ""},
        {" pix ", "PIX", "17", "75.3", ""},
        {"VALE", "VALE", "12", "75.3", ""},
        {"TICKET", "TICKET", "10", "75.3", ""},
        // Nobody pays for these.
        {"BONIFICACAO", "BRINDE", "90", "0", ""},
        {"TROCA", "TROCA", "90", "0", ""},
        {"DEVOLUCAO_CLIENTE", "DEVOLUCAO", "90", "0", ""},
        // Any other kind: "other", named by the collection type.
        {"OUTRO", "CREDIARIO PROPRIO", "99", "75.3", "CREDIARIO PROPRIO"},
        {"FACTORY", "FOMENTO", "99", "75.3", "FOMENTO"},
        {"", "CONVENIO", "99", "75.3", "CONVENIO"},
        {"", "", "99", "75.3", "OUTROS"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " / " + c.descricao);
        TNFe n;
        // The indicator is set to ipOutras so that the check below shows it is not copied into the
        // payment.
        n.ide.indPag = ipOutras;
        // vNF is the only source of the paid value: every paid case expects 75.3 and every unpaid
        // case expects zero.
        n.total.ICMSTot.vNF = nfeteste::d("75.3");
        kv::nfe::montagem::PreenchePagamento(n, QString::fromLatin1(c.tipo), QString::fromLatin1(c.descricao));
        ASSERT_EQ(n.pag.Count(), 1);
        EXPECT_EQ(FormaPagamentoToStr(n.pag[0]->tPag), c.tPag);
        EXPECT_EQ(n.pag[0]->vPag, nfeteste::d(c.vPag));
        EXPECT_EQ(n.pag[0]->xPag, c.xPag);
        // "Other" is no indicator the payment group knows.
        EXPECT_EQ(n.pag[0]->indPag, ipNenhum);
    }
    // Cash and term are carried.
    for (const TdfIndicadorPagamento indPag : {ipVista, ipPrazo}) {
        TNFe n;
        n.ide.indPag = indPag;
        kv::nfe::montagem::PreenchePagamento(n, QStringLiteral("DINHEIRO"), QString());
        EXPECT_EQ(n.pag[0]->indPag, indPag);
    }
}

TEST_F(MontagemNFeTest, PaymentComesFromTheInvoicesOwnCollectionTypeAndTheNoteMeetsTheSchema)
{
    // The order stays on bank slips throughout: only the invoice's own
    // collection type counts.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tctipo) values (2, 'PIX LOJA', 'PIX', 'PIX'),"
             " (3, 'BRINDE', 'BON', 'BONIFICACAO'), (4, 'CREDIARIO', 'CR', null)");
    struct Caso {
        const char *nome;
        const char *tccod;
        const char *tPag;
        const char *vPag;
        const char *xPag;
    };
    const Caso casos[] = {
        {"PIX", "2", "17", "60", ""},
        {"bonus goods", "3", "90", "0", ""},
        {"a collection type without kind", "4", "99", "60", "CREDIARIO"},
        {"no collection type", "null", "99", "60", "OUTROS"},
        // written before the database checked an invoice's collection type
        {"a collection type that does not exist", "99", "99", "60", "OUTROS"},
    };
    // One signing module serves every case; each case marks invoice 1 again and rebuilds.
    auto modulo = moduloAssinante();
    TDMNFe &dm = *modulo;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The trigger is disabled only around the update so that nftccod can be null or point at
        // type 99, which has no row. It is enabled again before the build.
        tdb.exec("alter table nf disable trigger ref_aponta_nf");
        tdb.exec(QStringLiteral("update nf set nftccod = %1 where nfcod = 1").arg(QLatin1String(c.tccod)));
        tdb.exec("alter table nf enable trigger ref_aponta_nf");
        lista.Close();
        abreLista(QStringLiteral("1"));
        dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
        TNFe &n = nota(dm);
        ASSERT_EQ(n.pag.Count(), 1);
        EXPECT_EQ(FormaPagamentoToStr(n.pag[0]->tPag), c.tPag);
        EXPECT_EQ(n.pag[0]->vPag, nfeteste::d(c.vPag));
        EXPECT_EQ(n.pag[0]->xPag, c.xPag);
        EXPECT_EQ(errosDaNota(dm), QStringList());
    }

    // An invoice without receivable has no bill, so no bill number either.
    tdb.exec("delete from cprpg; delete from cpr");
    lista.Close();
    abreLista(QStringLiteral("1"));
    dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
    EXPECT_EQ(nota(dm).cobr.fat.nFat, "");
    EXPECT_EQ(nota(dm).cobr.dup.Count(), 0);
    EXPECT_EQ(errosDaNota(dm), QStringList());
    // Checks the signed XML text, not just the object, for the absence of the cobr element.
    EXPECT_FALSE(dm.RURoNFe1.NotasFiscais()[0].XMLAssinado.contains(QStringLiteral("<cobr>")));
}

TEST_F(MontagemNFeTest, HomologationReplacesTheRecipientWhateverTheInvoiceSays)
{
    // Ambiente=1 in the ini puts the build in homologation, which the tpAmb check below confirms.
    gravaIni("[WebService]\nAmbiente=1\n");
    auto modulo = montaMarcada();
    TDMNFe &dm = *modulo;
    TNFe &n = nota(dm);
    // The fixed recipient name and tax number replace the invoice's partner, and the registration
    // is left empty. The note still maps back to invoice 1.
    EXPECT_EQ(n.dest.xNome, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    EXPECT_EQ(n.dest.CNPJCPF, "99.999.999/0001-91");
    EXPECT_EQ(n.dest.IE, "");
    EXPECT_EQ(n.ide.tpAmb, taHomologacao);
    EXPECT_EQ(dm.NfcodDaNota(0), 1);
    EXPECT_EQ(errosDaNota(dm), QStringList());
}

TEST_F(MontagemNFeTest, RecipientIsACustomerAtItsDeliveryTownOrAnyOtherPartnerAtItsOwn)
{
    // Both registrations are stored with dots, while the expected values are digits only, so the
    // punctuation is stripped when the note is filled.
    tdb.exec("update par set parierg = '987.654.321.000' where parcod = 7;"
             "update cli set cli_ie_ent = '244.112.033.115' where cliparcod = 7");
    struct Caso {
        const char *nome;
        const char *ajuste;
        int notas;
        const char *municipio;
        const char *inscricao;
    };
    // Adjustments are never undone, so each case runs on top of the previous one's changes. The
    // third case deletes the customer row whose delivery town the second case cleared.
    const Caso casos[] = {
        {"customer: its delivery town and registration", "", 1, "Campinas", "244112033115"},
        {"customer without delivery town: no note", "update cli set climuncodent = null where cliparcod = 7", 0, "",
         ""},
        // A partner that is no customer holds no customer's receivables.
        {"partner that is no customer: its own town and registration",
         "delete from cprpg; delete from cpr; delete from cli where cliparcod = 7", 1,
         "Sao Paulo", "987654321000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty adjustment string means the case runs on the data as left by the cases before
        // it.
        if (*c.ajuste)
            tdb.exec(c.ajuste);
        auto dm = montaMarcada();
        ASSERT_EQ(dm->RURoNFe1.NotasFiscais().Count(), c.notas);
        // Without a delivery town, no note is built, so there is nothing more to check.
        if (c.notas == 0)
            continue;
        EXPECT_EQ(nota(*dm).dest.enderDest.xMun, c.municipio);
        EXPECT_EQ(nota(*dm).dest.IE, c.inscricao);
        EXPECT_EQ(nota(*dm).det.Count(), 3);
        EXPECT_EQ(errosDaNota(*dm), QStringList());
    }
}

// Invoice 2 points at invoice 1 through nfdevolnfcod, so building invoice 2 must produce exactly
// one reference.
TEST_F(MontagemNFeTest, ReturnInvoiceReferencesTheReturnedOneByKeyOrAsModelOne)
{
    // Invoice 2 returns invoice 1 (emitted March 2026).
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, "
             "nfvl, nfdevolnfcod) values (2, 10, 7, 502, '1', 5, 'P', '2026-03-06', 20, 1);"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, "
             "nfivlunit, nfivl, nficstcod, nficstpiscofinscod) values (2, 1, 1001, 10, 5102, 'CX', 2, 10, 20, '000', "
             "'01');");
    const QString chave = QStringLiteral("35260311222333000181550010000005011000005012");
    struct Caso {
        const char *nome;
        QString chave;
    };
    // In the second case, the empty QString is written as an empty stored key, not as null.
    for (const Caso &c : {Caso{"with key", chave}, Caso{"without key", QString()}}) {
        SCOPED_TRACE(c.nome);
        // The key is stored on invoice 1's nfe row, the invoice being returned, not on invoice 2.
        tdb.exec(QStringLiteral("update nfe set nfechave = '%1' where nfenfcod = 1").arg(c.chave));
        auto modulo = moduloAssinante();
        TDMNFe &dm = *modulo;
        lista.Close();
        abreLista(QStringLiteral("2"));
        dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
        const TNFe &n = nota(dm);
        ASSERT_EQ(n.ide.NFref.Count(), 1);
        const TNFrefCollectionItem &ref = *n.ide.NFref[0];
        if (!c.chave.isEmpty()) {
            EXPECT_EQ(ref.refNFe, chave);
            // With a stored key, only refNFe is filled and the model-one group stays at zero.
            EXPECT_EQ(ref.refNF.nNF, 0);
        } else {
            EXPECT_EQ(ref.refNFe, "");
            // Without a key, the reference is built from invoice 1's own data. Its CNPJ is the
            // same tax number that invoice 1's recipient carries in the full build above.
            EXPECT_EQ(ref.refNF.mod, 1);
            EXPECT_EQ(ref.refNF.AAMM, "2603");
            EXPECT_EQ(ref.refNF.cUF, 35);
            EXPECT_EQ(ref.refNF.CNPJ, "33000167000101");
            EXPECT_EQ(ref.refNF.serie, 1);
            EXPECT_EQ(ref.refNF.nNF, 501);
        }
        EXPECT_EQ(errosDaNota(dm), QStringList());
    }
}

TEST_F(MontagemNFeTest, AdditionalInformationFollowsTheOrderAndStopsAtNine)
{
    // The long observation has to fill more than one field: Obs1 and Obs2 normally, and Obs3 under
    // layout 7.
    tdb.exec("update nf set nfobs = repeat('Observacao longa ', 9) where nfcod = 1");
    struct Caso {
        const char *nome;
        const char *ajuste;
        QStringList campos;
    };
    // With every value present, nine fields are filled and the payment plan, which would be the
    // tenth, is dropped. Clearing the representative's name, the receivables flag and the driver
    // removes Cobranca, RCA and Motorista without shifting the rest. The third case still carries
    // the second case's changes.
    const Caso casos[] = {
        {"every value present: the payment plan is the tenth",
         "",
         {"Carregamento", "Cobranca", "Fantasia", "RCA", "PedInterno", "Obs1", "Obs2", "Motorista", "PedCliente"}},
        {"no representative's name, no receivables, no carrier's driver",
         "update par set pardes = null where parcod = 20; update opnf set opnfcpr = 'N';"
         "update nf set nfmotparcod = null",
         {"Carregamento", "Fantasia", "PedInterno", "Obs1", "Obs2", "PedCliente"}},
        {"layout 7: only the observation, every line",
         "update conf set conf_danfe_lay = 7 where confempparcod = 10",
         {"Obs1", "Obs2", "Obs3"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.ajuste)
            tdb.exec(c.ajuste);
        auto modulo = montaMarcada();
        TDMNFe &dm = *modulo;
        QStringList campos;
        for (const TobsContCollectionItem &o : nota(dm).infAdic.obsCont)
            campos << o.xCampo;
        EXPECT_EQ(campos, c.campos);
        EXPECT_EQ(errosDaNota(dm), QStringList());
        // The texts are compared only in the nine-field case, where the positions are known.
        if (c.campos.size() == 9) {
            const TobsContCollection &o = nota(dm).infAdic.obsCont;
            EXPECT_EQ(o[0]->xTexto, "33");
            EXPECT_EQ(o[1]->xTexto, "BOLETO");
            EXPECT_EQ(o[2]->xTexto, "7 - CLIENTE");
            EXPECT_EQ(o[3]->xTexto, "Vendedor Vinte cel: 11999998888");
            EXPECT_EQ(o[4]->xTexto, "100");
            EXPECT_EQ(o[7]->xTexto, "Jose Motorista - CPF: 12345678909");
            EXPECT_EQ(o[8]->xTexto, "PC-77");
        }
    }
}

TEST_F(MontagemNFeTest, CarrierWithoutTaxNumberFillsNeitherCarrierNorVehicle)
{
    // Partner 30 is the carrier; only its tax number is emptied.
    tdb.exec("update par set parcnpjcpf = '' where parcod = 30");
    auto modulo = montaMarcada();
    TDMNFe &dm = *modulo;
    const TNFe &n = nota(dm);
    // Without a tax number, the name and the vehicle plate are left empty as well, and the note
    // still validates.
    EXPECT_EQ(n.transp.transporta.CNPJCPF, "");
    EXPECT_EQ(n.transp.transporta.xNome, "");
    EXPECT_EQ(n.transp.veicTransp.placa, "");
    EXPECT_EQ(errosDaNota(dm), QStringList());
}

// Invoices whose company, partner, number and series run together alike, or
// that share a number: each note holds its own invoice's items, recipient
// and bills, and nothing of the other.
TEST_F(MontagemNFeTest, EachMarkedInvoiceBuildsANoteOfItsOwn)
{
    // Invoice 2: partner 750 (no customer), number 1, series 1 -> "1075011"
    // as invoice 1 (partner 7, number 501, series 1), with a bill of its
    // own under that same text. Invoice 3: number 501 again, for partner 8.
    tdb.exec(R"(
insert into par (parcod, pardes, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod) values
  (750, 'Outro Cliente Ltda', '11444777000161', '', 'Rua B', 'Centro', '01001-000', 1),
  (8, 'Terceiro Ltda', '04252011000110', '', 'Rua C', 'Centro', '01001-000', 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, nfvl, nftccod) values
  (2, 10, 750, 1, '1', 5, 'P', '2026-03-05', 20, 1), (3, 10, 8, 501, '1', 5, 'P', '2026-03-05', 40, 1);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, nfivlunit, nfivl,
  nficstcod, nficstpiscofinscod) values
  (2, 1, 1001, 10, 5102, 'CX', 2, 10, 20, '000', '01'),
  (3, 1, 1001, 10, 5102, 'CX', 2, 10, 20, '000', '01'), (3, 2, 1002, 10, 5102, 'CX', 2, 10, 20, '000', '01');
insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie) values (2, 10, 750, 1, '1');
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) values
  (2, 10, 1, '2026-04-04', 20, 1);
)");
    // Number, recipient, item count, bills and the invoice it came from.
    const auto resumo = [this](TDMNFe &dm) {
        // Builds one line per note: number, recipient tax number, item count, instalment numbers,
        // and the invoice that NfcodDaNota maps the note back to.
        QStringList notas;
        for (int i = 0; i < dm.RURoNFe1.NotasFiscais().Count(); ++i) {
            const TNFe &n = nota(dm, i);
            QStringList dups;
            for (int d = 0; d < n.cobr.dup.Count(); ++d)
                dups << n.cobr.dup[d]->nDup;
            notas << QStringLiteral("%1 %2 %3 itens [%4] nf %5")
                         .arg(n.ide.nNF)
                         .arg(n.dest.CNPJCPF)
                         .arg(n.det.Count())
                         .arg(dups.join(u' '))
                         .arg(dm.NfcodDaNota(i));
        }
        return notas;
    };
    // Invoice 2 gets only its own bill 1/1. Invoice 3 shares number 501 with invoice 1, yet it
    // gets none of invoice 1's items or bills, so its instalment list is empty.
    const struct Caso {
        const char *marcadas;
        QStringList notas;
    } casos[] = {
        {"1", {"501 33000167000101 3 itens [501/1 501/2] nf 1"}},
        {"2", {"1 11444777000161 1 itens [1/1] nf 2"}},
        {"1,3", {"501 33000167000101 3 itens [501/1 501/2] nf 1", "501 04252011000110 2 itens [] nf 3"}},
    };
    // One module serves all three markings, so no note may carry over from an earlier build.
    auto modulo = moduloAssinante();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.marcadas);
        lista.Close();
        abreLista(QString::fromLatin1(c.marcadas));
        modulo->MontaNotas(&lista, 0, false, QDateTime(), QString());
        EXPECT_EQ(resumo(*modulo), c.notas);
    }
}

// Many invoices, numbered from 1 so that a code taken from the number would
// show: each key's code is the invoice's own, accepted by the authority and
// kept, and assembling the invoices again gives every one the same key.
TEST_F(MontagemNFeTest, EveryInvoiceKeepsARandomCodeOfItsOwnAndTheSameKey)
{
    // Invoices 101 to 250 are numbered 1 to 150, all with one item and the same partner.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, nfvl, nftccod)
  select 100 + g, 10, 7, g, '1', 5, 'P', '2026-03-05', 20, 1 from generate_series(1, 150) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, nfivlunit, nfivl,
  nficstcod, nficstpiscofinscod)
  select 100 + g, 1, 1001, 10, 5102, 'CX', 2, 10, 20, '000', '01' from generate_series(1, 150) g;
)");
    QStringList marcadas;
    for (int nf = 101; nf <= 250; ++nf)
        marcadas << QString::number(nf);
    // Every key, and those whose code the authority refuses or whose digit
    // is wrong.
    QStringList recusadas;
    // Each call builds with a fresh module and calls GerarNFe to produce the Ids. Every key whose
    // code is refused for its number, or whose check digit fails, is added to recusadas.
    const auto chaves = [&] {
        TDMNFe dm;
        lista.Close();
        abreLista(marcadas.join(u','));
        dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
        TNotasFiscais &notas = dm.RURoNFe1.NotasFiscais();
        notas.GerarNFe();
        QStringList ids;
        for (int i = 0; i < notas.Count(); ++i) {
            const TNFe &n = notas[i].NFe();
            const QString chave = ExtrairChaveAcesso(n.infNFe.Id);
            // The code is read back out of the generated key, so the check covers what was
            // actually written into the Id.
            if (!kv::codigoNumericoAceito(ExtrairCodigoChaveAcesso(chave), n.ide.nNF) || !ValidarChave(chave))
                recusadas << chave;
            ids << QStringLiteral("%1 %2").arg(dm.NfcodDaNota(i)).arg(chave);
        }
        return ids;
    };
    const QStringList primeira = chaves();
    ASSERT_EQ(primeira.size(), 150);
    // A second build must give every invoice the same key, so the codes stored on the first build
    // are reused, not drawn again.
    EXPECT_EQ(chaves(), primeira);
    EXPECT_EQ(recusadas, QStringList());
    // Each code is kept with its invoice, and they are not one code.
    EXPECT_EQ(tdb.scalar("select count(*) from nf where nfcod > 100 and nfcnf is not null"), "150");
    // At least 146 distinct codes among 150 invoices leaves room for a few equal random draws, but
    // not for one shared code.
    EXPECT_GT(tdb.scalar("select count(distinct nfcnf) from nf where nfcod > 100").toInt(), 145);
}

// An invoice whose key was stored before its code was kept (by the
// transmitter, an import, a contingency) keeps that very key.
TEST_F(MontagemNFeTest, AnInvoiceStoredWithAKeyKeepsIt)
{
    // The stored key is built with its own code 13572468, which the last check expects to find in
    // nfcnf afterwards.
    const QString guardada =
        GerarChaveAcesso(35, QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QStringLiteral("11222333000181"), 1, 501, 1,
                         13572468, 55, -1);
    for (const char *coluna : {"nfechave", "nfechave_dpec", "nfechave_fsda"}) {
        SCOPED_TRACE(coluna);
        // Before each column is tried, nfcnf, nfnfechave and all three key columns are cleared, so
        // the stored key in that one column is the only source of the code.
        tdb.exec(QStringLiteral("update nf set nfcnf = null, nfnfechave = null where nfcod = 1; update nfe set "
                                "nfechave = null, nfechave_dpec = null, nfechave_fsda = null where nfenfcod = 1; "
                                "update nfe set %1 = 'NFe%2' where nfenfcod = 1")
                     .arg(QLatin1String(coluna), guardada));
        auto dm = montaMarcada();
        TNotasFiscais &notas = dm->RURoNFe1.NotasFiscais();
        notas.GerarNFe();
        // The Id is the prefix "NFe" followed by the stored key unchanged, whichever of the three
        // columns holds it.
        EXPECT_EQ(notas[0].NFe().infNFe.Id, QStringLiteral("NFe") + guardada);
        EXPECT_EQ(tdb.scalar("select nfcnf from nf where nfcod = 1"), "13572468");
    }
}

TEST_F(MontagemNFeTest, NothingMarkedBuildsNothing)
{
    TDMNFe dm;
    abreLista(QStringLiteral("0"));
    // The script dismisses the one dialog expected when nothing is marked.
    kv::ModalScript script;
    script.press("&OK");
    dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
    EXPECT_EQ(dm.RURoNFe1.NotasFiscais().Count(), 0);
    // Exactly one dialog is shown, and its flags and body text are checked as well as the absence
    // of notes.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 8);
    EXPECT_EQ(corpo(script.shown()[0]), "\nSelecione a(s) NF(s) para gerar o arquivo!");
}

} // namespace
