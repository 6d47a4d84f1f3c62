#pragma once
// The invoicing world (invoicing/tests/ApoioFaturamento.h) as the counter
// cash desk meets it: customers with their longest average term (50 and 52:
// 30 days, 51: 60), collection type 1 DINHEIRO of kind "DINHEIRO", 2 BOLETO
// without kind and 4 CARTAO asking an authorisation number; plans 1 (term
// 0), 2 (30) and 3 (45); and counter orders written with PedidoBalcao: one
// item of two boxes of ARROZ at table 100,00 and sale 90,00 (the line
// 180,00), approved and waiting at the cash desk.
//
// The price function is replaced by a stand-in for one product and
// packaging: table 120,00 under plan 3, 100,00 otherwise, the sale price
// 5 % less, ST 10 % and IPI 5 % of the sale.

#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "shell/ExecutaPrograma.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace kv::test {

inline constexpr const char *kMundoCaixaBalcao = R"(
update cli set clipz = case cliparcod when 51 then 60 else 30 end;
update tc set tctipo = 'DINHEIRO' where tccod = 1;
insert into tc (tccod, tcdes, tctdoc, tccom, tc_usa_cod_operacao) values (4, 'CARTAO', 'CC', 'S', 'S');
update plpg set plpgpzmedio = case plpgcod when 1 then 0 else 30 end;
insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgpzmedio) values (3, '45 DIAS', '45', 45);
update conf set confdiasatraso = 5 where confempparcod = 10;
create or replace function f_preco(p_livro integer, p_representante integer, p_cliente integer,
                                   p_plano integer, p_cobranca integer, p_filtro text, p_limite integer)
returns table (fprlpcod integer, fprprocod integer, fprembcod integer, fprvltab numeric,
               fprpercdesctab numeric, fprpercaumtab numeric, fprvlven numeric, fprpercdesc numeric,
               fprpromcod integer, fprmens text, fprindicest numeric, fprindiceipi numeric, fprstp numeric)
language sql stable as $$
  select 1, 1, 101, t, 0::numeric, 0::numeric, t * 0.95, 5::numeric, 0, ''::text, 0.10, 0.05, 0::numeric
    from (select case when p_plano = 3 then 120.00 else 100.00 end as t) x
   where p_filtro = '1'
$$;
)";

// An approved counter order of company 10 waiting at the cash desk.
inline void PedidoBalcao(const TestDatabase &tdb, int codigo, int cliente = 50, int cobranca = 2,
                         const char *canal = "BL", const char *status = "MP", int empresa = 10)
{
    Pedido(tdb, codigo, cliente, 212, status, 2, cobranca, empresa);
    Item(tdb, codigo, 1, 101, "2", "90", empresa);
    tdb.exec(QStringLiteral("update pvi set pvivltab = 100, pvivltotal = 180, pvivlst = 0, pvivlipi = 0 where pvipvcod = "
                            "%1 and pvipvempparcod = %2;"
                            "update pv set pvcanal = '%3', pvsit = 'APROVADO', pvbloq = 'N', pvvt = pvvtate, "
                            "pvcadusuparcod = 101, pvvlfrete = 0, pvvldesc = 20 where pvcod = %1 and pvempparcod = %2")
                 .arg(codigo)
                 .arg(empresa)
                 .arg(QString::fromLatin1(canal)));
}

// The database world plus the program folder, the recorded program starts
// and the recorded print manager.
struct BancoCaixaBalcao : BancoFaturamento {
    QTemporaryDir pasta;
    std::vector<QStringList> partidas;
    QStringList impressoes;

    BancoCaixaBalcao()
    {
        LoginUsuario = QStringLiteral("ana");
        tdb.exec(QString::fromLatin1(kMundoCaixaBalcao));
        DefinePastaPrograma(pasta.path());
        // The connection data the sibling programs get on their command line.
        const QString ini = pasta.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly))
            f.write("[KelvoraCaixa]\nDatabase=kelvora_db\nServername=srv01\nUID=operador\nPassword=s3nha\n");
        f.close();
        qputenv("ODBCINI", ini.toUtf8());
        db.AliasName = QStringLiteral("KelvoraCaixa");
        IniciaProcessoHook = [this](const QString &caminho, const QStringList &argumentos) {
            partidas.push_back(QStringList{caminho} + argumentos);
        };
        MostraGerenciadorImpressao = [this](const QString &relatorio, const QString &parametros) {
            impressoes << relatorio + QLatin1Char('|') + parametros;
        };
    }
    ~BancoCaixaBalcao()
    {
        IniciaProcessoHook = {};
        MostraGerenciadorImpressao = nullptr;
        DefinePastaPrograma(QString());
    }
    void direito(const char *nome) const
    {
        tdb.exec(QStringLiteral("insert into privesp values (101, '%1')").arg(QLatin1String(nome)));
    }
};

} // namespace kv::test
