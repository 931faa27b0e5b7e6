<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" name="zunk-plain" tilewidth="16" tileheight="16" tilecount="16" columns="16">
 <properties>
  <property name="look" value="plain"/>
  <property name="zunk-tile-codes" type="bool" value="true"/>
 </properties>
 <image source="zunk-plain.png" width="256" height="16"/>
 <tile id="0" type="Normal block">
  <properties>
   <property name="code" type="int" value="0"/>
   <property name="name" value="Normal block"/>
  </properties>
 </tile>
 <tile id="1" type="Empty space - Bubbles go up">
  <properties>
   <property name="code" type="int" value="1"/>
   <property name="name" value="Empty space - Bubbles go up"/>
  </properties>
 </tile>
 <tile id="2" type="Bubbles move down">
  <properties>
   <property name="code" type="int" value="2"/>
   <property name="name" value="Bubbles move down"/>
  </properties>
 </tile>
 <tile id="3" type="Bubbles move right">
  <properties>
   <property name="code" type="int" value="3"/>
   <property name="name" value="Bubbles move right"/>
  </properties>
 </tile>
 <tile id="4" type="Bubbles move left">
  <properties>
   <property name="code" type="int" value="4"/>
   <property name="name" value="Bubbles move left"/>
  </properties>
 </tile>
 <tile id="5" type="Bubbles move up">
  <properties>
   <property name="code" type="int" value="5"/>
   <property name="name" value="Bubbles move up"/>
  </properties>
 </tile>
 <tile id="6" type="Unknown">
  <properties>
   <property name="code" type="int" value="6"/>
   <property name="name" value="Unknown"/>
  </properties>
 </tile>
 <tile id="7" type="Illusionnary block - Stop bubbles">
  <properties>
   <property name="code" type="int" value="7"/>
   <property name="name" value="Illusionnary block - Stop bubbles"/>
  </properties>
 </tile>
 <tile id="8" type="Illusionnary block - Bubbles pass">
  <properties>
   <property name="code" type="int" value="8"/>
   <property name="name" value="Illusionnary block - Bubbles pass"/>
  </properties>
 </tile>
 <tile id="9" type="Treasure when you get a bottle">
  <properties>
   <property name="code" type="int" value="9"/>
   <property name="name" value="Treasure when you get a bottle"/>
  </properties>
 </tile>
 <tile id="10" type="Stops bubbles">
  <properties>
   <property name="code" type="int" value="10"/>
   <property name="name" value="Stops bubbles"/>
  </properties>
 </tile>
 <tile id="11" type="Bubbles move right">
  <properties>
   <property name="code" type="int" value="11"/>
   <property name="name" value="Bubbles move right"/>
  </properties>
 </tile>
 <tile id="12" type="Bubbles move left">
  <properties>
   <property name="code" type="int" value="12"/>
   <property name="name" value="Bubbles move left"/>
  </properties>
 </tile>
 <tile id="13" type="Unknown">
  <properties>
   <property name="code" type="int" value="13"/>
   <property name="name" value="Unknown"/>
  </properties>
 </tile>
 <tile id="14" type="Unknown">
  <properties>
   <property name="code" type="int" value="14"/>
   <property name="name" value="Unknown"/>
  </properties>
 </tile>
 <tile id="15" type="Unknown">
  <properties>
   <property name="code" type="int" value="15"/>
   <property name="name" value="Unknown"/>
  </properties>
 </tile>
</tileset>
