#pragma once
// The invoice the tests of the notes' building start from, and the caller's
// invoice list over it.

#include "ApoioEmissao.h"
#include "CadastrosNota.h"

#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/issuing/TDMNFe.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "platform/db/TQuery.h"

#include <memory>

namespace emissaoteste {

// Packagings are numbered from 1001 so the per-company copies the database
// makes of them keep their own numbers.
// Company 10 (normal regime, São Paulo) selling to customer 7 in Campinas:
// invoice 501 with three items, carrier 30, driver 31, vehicle 1, order 100
// of representative 20, paid by bank slip (collection type 1), and its
// receivable of two instalments.
class MontagemNFeBase : public EmissaoTest
{
protected:
    MontagemNFeBase()
    {
        nfeteste::fixarFusoHorario();
        tdb.exec(CadastrosNota(3));
        tdb.exec(R"(
update par set pardes = 'Kelvora Distribuição Ltda', parfan = 'KELVORA', parcnpjcpf = '11222333000181',
  parierg = '110.042.490.114', parrua = 'Rua das Flores', parbai = 'Centro', parcep = '01001-000', parmuncod = 1,
  pardddfone = '11', parfone = '33334444' where parcod = 10;
insert into emp (empparcod, emp_crt) values (10, 3);
update conf set conf_mostra_desc_itens_nfe = 'N', conf_nfe_ordem_default = 0, conf_nfe_cof_ref_prod = 0,
  conf_danfe_lay = 1 where confempparcod = 10;
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod, pardddfone,
  parfone, paremail) values
  (7, 'Cliente Único Ltda', 'CLIENTE', '33000167000101', '', 'Av. Brasil', 'Jardim', '13010-000', 1, '19',
   '32325555', 'compras@cliente.com.br');
insert into cli (cliparcod, climuncodent, cli_ie_ent) values (7, 2, '');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, nfdtsai, nfhrsai,
  nfvl, nftipofrete, nftranspcod, nfmotparcod, nfveicod, nfpvcod, nfplpgcod, nfcarcod, nfobs, nfpesobruto,
  nfpesoliq, nfnumvol, nftccod) values
  (1, 10, 7, 501, '1', 5, 'P', '2026-03-05', '2026-03-05', '10:30:00', 60, 'C', 30, 31, 1, 100, 2, 33,
   'Entregar pela manhã', 12.5, 11, 4, 1);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, nfivlunit, nfivl,
  nfivldesc, nficstcod, nficstpiscofinscod, nfibcicms, nfialiqicms, nfivlicms, nfivlpis, nfialiqpis, nfivlcofins,
  nfialiqcofins, nfivlipi, nfivloutrasdesp, nfivlfrete)
  select 1, g, 1000 + g, 10, 5102, 'CX', 2, 10, 20, 0, '000', '01', 20, 18, 3.6, 0.33, 1.65, 1.52, 7.6, 0, 0, 0
  from generate_series(1, 3) g;
insert into nfe (nfenfcod) values (1);
insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie) values (1, 10, 7, 501, '1');
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) values
  (1, 10, 1, '2026-04-04', 30, 1), (1, 10, 2, '2026-05-04', 30, 1);
)");
    }

    // The caller's invoice list: every invoice of company 10, those given
    // marked.
    void abreLista(const QString &marcadas, const QString &inscricao = QStringLiteral("ISENTO"))
    {
        lista.SetDatabase(vuzov);
        lista.SQL.SetText(QStringLiteral(
            R"(select case when nfcod in (%1) then 'X' else ' ' end as "check",
cast(nfempparcod as varchar)||cast(nfparcod as varchar)||cast(nfnum as varchar)||nfserie as nfchave,
nfnum||'-'||nfserie as nfnum, 'SP' as ufsigla, cast(:0 as varchar) as inscricao, nfcod, nfechave, nfe_xml_id
from nf left join nfe on nfenfcod = nfcod where nfempparcod = 10 order by nfcod)")
                              .arg(marcadas));
        lista.Params[0].SetAsString(inscricao);
        lista.SetCachedUpdates(true);
        lista.Open();
    }

    // The module after building the fixture's invoice, marked alone.
    std::unique_ptr<TDMNFe> montaMarcada()
    {
        auto dm = moduloAssinante();
        lista.Close();
        abreLista(QStringLiteral("1"));
        dm->MontaNotas(&lista, 0, false, QDateTime(), QString());
        return dm;
    }

    TNFe &nota(TDMNFe &dm, int i = 0) { return dm.RURoNFe1.NotasFiscais()[i].NFe(); }

    // What the official schema says of the note, signed as generation signs
    // it (nothing when it is valid).
    QStringList errosDaNota(TDMNFe &dm, int i = 0)
    {
        NotaFiscal &nf = dm.RURoNFe1.NotasFiscais()[i];
        nf.Assinar();
        return nfeteste::errosDeSchema(nf.XMLAssinado);
    }

    // A module that signs with the company's test certificate and validates
    // against the official schemas.
    std::unique_ptr<TDMNFe> moduloAssinante()
    {
        QFile::copy(certteste::empresa().pfx, certificados.filePath("empresa.pfx"));
        const QByteArray antes = qgetenv("KELVORA_CERTIFICADOS");
        qputenv("KELVORA_CERTIFICADOS", QFile::encodeName(certificados.path()));
        auto dm = std::make_unique<TDMNFe>();
        if (antes.isNull())
            qunsetenv("KELVORA_CERTIFICADOS");
        else
            qputenv("KELVORA_CERTIFICADOS", antes);
        dm->RURoNFe1.Configuracoes()->Certificados()->SetSenha(certteste::senha());
        dm->RURoNFe1.Configuracoes()->Arquivos()->SetPathSchemas(nfeteste::pastaSchemas());
        return dm;
    }

    TQuery lista;
    // Read when a note is signed, so it lives as long as the test.
    QTemporaryDir certificados;
};

} // namespace emissaoteste
