#pragma once
// What the customer screens' tests share: a complete customer in a
// statement, and a database with company 10 in São Paulo, the login of
// employee 101 (ANA SOUZA, not a representative), representatives 7 (active)
// and 9 (active) and 8 (inactive), banks, collection types, special plans,
// credit protections and price books of two states, with the sales data
// module made as the program makes it at start.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "registers/TFormCli.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

// A customer with every field the save requires; `codigo` is both the
// partner and the customer. `extra` is its "Repetir Endereço Comercial".
inline QString ClienteCompleto(int codigo, const char *documento, const char *extra = "")
{
    return QStringLiteral(
               "insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parbai, parmuncod, parcep,"
               " pardddfone, parfone, parpaiscod, parsit, parcontricms) values (%1, '%2', 'ISENTO', 'CLIENTE %1',"
               " 'FANTASIA %1', 'RUA A', 'CENTRO', 3550308, '01001000', '11', '33334444', 1058, 'A', 'S');"
               " insert into cli (cliparcod, clista, cliparcodm, cliruaent, clibaient, climuncodent, cliruacob,"
               " clibaicob, clicontcob, climuncodcob, clibloq, cliracod, cliloccod, cli_ie_ent, cli_plano_pagamento,"
               " clipz, cliusuparcodalterando %3) values (%1, 'M', %1, 'RUA A', 'CENTRO', 3550308, 'RUA A', 'CENTRO',"
               " 'JOSE', 3550308, 'N', 1, 1, 'ISENTO', 7, 10, 0 %4)")
        .arg(codigo)
        .arg(QString::fromLatin1(documento))
        .arg(*extra ? QStringLiteral(", clicopiaendereco") : QString())
        .arg(*extra ? QStringLiteral(", '%1'").arg(QString::fromLatin1(extra)) : QString());
}

// The message without the login line in front of it.
inline QString CorpoDe(const ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// A column of every row of the query, joined by ","; left on the first row.
inline QString Coluna(TQuery &q, const char *nome)
{
    QStringList l;
    for (q.First(); !q.Eof(); q.Next())
        l << q.FieldByName(QString::fromLatin1(nome))->AsString();
    q.First();
    return l.join(QLatin1Char(','));
}

// The customer register's tab that holds the control, made the current one.
inline void MostraAbaCliente(QWidget *w)
{
    for (int i = 0; i < 8; ++i)
        if (FormCli->Abas[i]->isAncestorOf(w))
            FormCli->PageControl1->SetActivePageIndex(i);
}

// Types into a control of the customer register as the user would,
// replacing what it shows.
inline void DigitaNoCliente(QWidget *w, const QString &texto)
{
    MostraAbaCliente(w);
    showActive(FormCli);
    w->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    type(texto);
}

// Leaves the focused control of the customer register for a plain one.
inline void SaiNoCliente()
{
    FormCli->PageControl1->SetActivePageIndex(0);
    FormCli->findChild<QLineEdit *>(QStringLiteral("DBEditCliContato"))->setFocus();
    QCoreApplication::processEvents();
}

struct BancoCliente : BancoDeTela {
    std::unique_ptr<TDMVen> modulo;

    BancoCliente()
    {
        tdb.exec(R"(insert into conf (confempparcod, conf_usa_dv_kor_par, conf_permite_cpf_repetido) values (10, 'N', 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ');
            insert into par (parcod, pardes, parfan, parsit) values (10, 'EMPRESA DEZ', 'DEZ', 'A'), (11, 'EMPRESA ONZE', 'ONZE', 'A'),
              (101, 'ANA SOUZA', 'ANA', 'A'), (7, 'SETE VENDAS', 'SETE', 'A'), (9, 'NOVE VENDAS', 'NOVE', 'A'),
              (8, 'OITO VENDAS', 'OITO', 'I');
            insert into emp (empparcod) values (10), (11);
            insert into rca (rcaparcod) values (7), (8), (9);
            insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
            insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp, plpgtipo) values
              (7, 'A VISTA', 0, 0, 'S', 'N'), (20, 'ESPECIAL 30/60', 2, 45, 'S', 'E'), (21, 'ESPECIAL 90', 1, 90, 'S', 'E');
            insert into ban (bancod, bandes) values (1, 'BANCO UM'), (237, 'BANCO DOIS');
            insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'BOLETO', 'BOL', 'S'), (2, 'CHEQUE', 'CH', 'S'),
              (3, 'DINHEIRO', 'DIN', 'S'), (4, 'DEPOSITO', 'DEP', 'S');
            insert into pcred (pcredcod, pcreddes) values (1, 'SERASA'), (2, 'SPC');
            insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'LIVRO SP', 'SP', 10), (6, 'LIVRO RJ', 'RJ', 10),
              (15, 'LIVRO ONZE SP', 'SP', 11);
            insert into ra (racod, rades) values (1, 'MERCEARIA') on conflict (racod) do nothing;
            insert into loc (loccod, locdes) values (1, 'CENTRO') on conflict (loccod) do nothing;
            select setval('seq_par', 700, false);)");
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        modulo = std::make_unique<TDMVen>();
    }
    ~BancoCliente()
    {
        modulo.reset();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Grants the special right to the logged user's employee.
    void DaDireito(const char *direito) const
    {
        tdb.exec(QStringLiteral("insert into privesp (privespusucod, privespacao) values (101, '%1')")
                     .arg(QString::fromLatin1(direito)));
    }
};

} // namespace kv::test
